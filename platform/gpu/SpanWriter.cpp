#include "platform/gpu/SpanWriter.h"

#include <algorithm>
#include <type_traits>

#include "platform/gpu/RasterMath.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVEX_GPU_X86 1
#endif

namespace Platform::Gpu {
namespace Raster {
namespace {

bool alphaPasses(uint32_t func, uint32_t alpha, uint32_t ref) {
    switch (func) {
        case kCmpNever:
            return false;
        case kCmpLess:
            return alpha < ref;
        case kCmpEqual:
            return alpha == ref;
        case kCmpLessEqual:
            return alpha <= ref;
        case kCmpGreater:
            return alpha > ref;
        case kCmpNotEqual:
            return alpha != ref;
        case kCmpGreaterEqual:
            return alpha >= ref;
        default:
            return true;
    }
}

uint32_t blendFactor(uint32_t factor, uint32_t srcAlpha) {
    switch (factor) {
        case kBlendZero:
            return 0;
        case kBlendSrcAlpha:
            return srcAlpha;
        case kBlendInvSrcAlpha:
            return 255 - srcAlpha;
        default:
            return 255;
    }
}

uint32_t blendChannel(uint32_t s, uint32_t d, uint32_t sf, uint32_t df) {
    const uint32_t x = s * sf + d * df;
    return x >= 255u * 255u ? 255u : div255(x);
}

// Two channels at once in the 16-bit lanes of a word (bits 0-7 and 16-23); every step stays
// below 65536 per lane, so the results equal the per-channel formulas exactly.
inline uint32_t div255Lanes(uint32_t x) {
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

inline uint32_t blendOver(uint32_t sp, uint32_t dp) {
    const uint32_t sa = sp >> 24;
    const uint32_t ia = 255 - sa;
    const uint32_t rb = div255Lanes((sp & 0x00FF00FFu) * sa + (dp & 0x00FF00FFu) * ia);
    const uint32_t ag = div255Lanes(((sp >> 8) & 0x00FF00FFu) * sa + ((dp >> 8) & 0x00FF00FFu) * ia);
    return rb | ag << 8;
}

// round((s * sa + d * 255) / 255) = round(s * sa / 255) + d, saturated.
inline uint32_t blendAdditive(uint32_t sp, uint32_t dp) {
    const uint32_t sa = sp >> 24;
    uint32_t rb = div255Lanes((sp & 0x00FF00FFu) * sa) + (dp & 0x00FF00FFu);
    uint32_t ag = div255Lanes(((sp >> 8) & 0x00FF00FFu) * sa) + ((dp >> 8) & 0x00FF00FFu);
    rb = (rb | (((rb >> 8) & 0x00010001u) * 0xFFu)) & 0x00FF00FFu;
    ag = (ag | (((ag >> 8) & 0x00010001u) * 0xFFu)) & 0x00FF00FFu;
    return rb | ag << 8;
}

// Short rows of a sprite are far apart in the target and the processor's own prefetchers do not
// follow them, so every row would wait for memory in turn: the writers ask for the lines of the
// rows a few ahead of the one they write. Long rows are left to the hardware.
constexpr int32_t kPrefetchRows = 4;
constexpr int32_t kPrefetchWidth = 128;

// A prefetch the optimiser keeps: a loop of nothing but prefetch builtins counts as having no
// effect and is deleted at -O2 and above.
inline void prefetchLine(const uint32_t* at) {
#ifdef ORVEX_GPU_X86
    asm volatile("prefetcht0 %0" : : "m"(*reinterpret_cast<const char*>(at)));
#else
    (void)at;
#endif
}

inline void prefetchRow(const uint32_t* row, int32_t n) {
    for (int32_t i = 0; i < n; i += 16) {
        prefetchLine(row + i);
    }
    // The row's last word, unless the last line asked for holds it already.
    if ((reinterpret_cast<uintptr_t>(row + n - 1) ^ reinterpret_cast<uintptr_t>(row + ((n - 1) & ~15))) >= 64) {
        prefetchLine(row + n - 1);
    }
}

// The first rows at once, before any is written.
inline void prefetchFirstRows(const uint32_t* dst, size_t dstStride, int32_t n, int32_t rows) {
    if (n <= kPrefetchWidth) {
        for (int32_t r = 0; r < std::min(rows, kPrefetchRows); ++r) {
            prefetchRow(dst + size_t(r) * dstStride, n);
        }
    }
}

// Row r + kPrefetchRows while row r is written.
inline void prefetchAhead(const uint32_t* dst, size_t dstStride, int32_t n, int32_t r, int32_t rows) {
    if (n <= kPrefetchWidth && r + kPrefetchRows < rows) {
        prefetchRow(dst + size_t(kPrefetchRows) * dstStride, n);
    }
}

// One row pixel by pixel: the reference formulas, written as branch-free loops that the
// compiler can vectorise. Inlined into each writer, so it is built for each instruction set.
template <BlendKind kKind, TestKind kTest>
__attribute__((always_inline)) inline void plainRow(const SpanContext& c, const uint32_t* __restrict src,
                                                    uint32_t srcOr, uint32_t* __restrict dst, int32_t n) {
    const uint32_t keepMask = c.keepMask;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t sp = src[i] | srcOr;
        const uint32_t old = dst[i];
        const uint32_t dp = old | keepMask;
        uint32_t out;
        if constexpr (kKind == BlendKind::Copy) {
            out = sp;
        } else if constexpr (kKind == BlendKind::Over) {
            out = blendOver(sp, dp);
        } else if constexpr (kKind == BlendKind::Additive) {
            out = blendAdditive(sp, dp);
        } else {
            const uint32_t sa = sp >> 24;
            const uint32_t sf = blendFactor(c.srcBlend, sa);
            const uint32_t df = blendFactor(c.destBlend, sa);
            out = blendChannel(channel(sp, 0), channel(dp, 0), sf, df) |
                  blendChannel(channel(sp, 8), channel(dp, 8), sf, df) << 8 |
                  blendChannel(channel(sp, 16), channel(dp, 16), sf, df) << 16 |
                  blendChannel(sp >> 24, channel(dp, 24), sf, df) << 24;
        }
        bool pass = true;
        if constexpr (kTest == TestKind::GreaterEqual) {
            pass = (sp >> 24) >= c.ref;
        } else if constexpr (kTest == TestKind::Generic) {
            pass = alphaPasses(c.alphaFunc, sp >> 24, c.ref);
        }
        dst[i] = pass ? (out | keepMask) : old;
    }
}

template <BlendKind kKind, TestKind kTest>
void writePlain(const SpanContext& c, const uint32_t* src, size_t srcStride, uint32_t srcOr, uint32_t* dst,
                size_t dstStride, int32_t n, int32_t rows) {
    for (int32_t r = 0; r < rows; ++r, src += srcStride, dst += dstStride) {
        plainRow<kKind, kTest>(c, src, srcOr, dst, n);
    }
}

#ifdef ORVEX_GPU_X86
// The same loops built for AVX2, for the kinds the hand-written writers do not serve.
template <BlendKind kKind, TestKind kTest>
__attribute__((target("avx2"))) void writePlainAvx2(const SpanContext& c, const uint32_t* src, size_t srcStride,
                                                    uint32_t srcOr, uint32_t* dst, size_t dstStride, int32_t n,
                                                    int32_t rows) {
    for (int32_t r = 0; r < rows; ++r, src += srcStride, dst += dstStride) {
        plainRow<kKind, kTest>(c, src, srcOr, dst, n);
    }
}

// Eight pixels at a time in 16-bit lanes: every product and sum stays below 65536, and the
// rounding is the same div255 as the per-pixel formulas, so the results are identical. A block is
// looked at before the target is read: wholly transparent blocks (when they leave the target as it
// was), wholly opaque ones under OVER (whose formula reduces to the source, and 255 passes every
// reference) need no blending, nor do copied or tail blocks that wholly fail the alpha test (a
// whole blended block stores the target's own pixels for those that fail, cheaper than a branch).
#define ORVEX_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// ((x + 128) * 257) >> 16, the same integer as div255 (for y = x + 128 < 65536, (257 y) >> 16
// and (y + (y >> 8)) >> 8 agree).
ORVEX_AVX2_INLINE __m256i div255Avx2(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Four pixels in 16-bit lanes, d + round(s * a / 255) saturated by the pack; the alpha bytes (3 and
// 7, or 11 and 15: the order unpack works in) spread by a shuffle whose indexes 0xFF give zeros.
template <bool kHigh>
ORVEX_AVX2_INLINE __m256i addWideAvx2(__m256i sp, __m256i dp) {
    const __m256i zero = _mm256_setzero_si256();
    const int32_t first = kHigh ? int32_t(0xFF0BFF0Bu) : int32_t(0xFF03FF03u), second = first + 0x00040004;
    const __m256i a16 =
        _mm256_shuffle_epi8(sp, _mm256_setr_epi32(first, first, second, second, first, first, second, second));
    const __m256i s16 = kHigh ? _mm256_unpackhi_epi8(sp, zero) : _mm256_unpacklo_epi8(sp, zero);
    const __m256i d16 = kHigh ? _mm256_unpackhi_epi8(dp, zero) : _mm256_unpacklo_epi8(dp, zero);
    return _mm256_add_epi16(div255Avx2(_mm256_mullo_epi16(s16, a16)), d16);
}

// OVER of eight pixels, both products and their sum per channel in one multiply-add of byte
// pairs: the weights (a, 255 - a) as unsigned bytes against (s - 128, d - 128) as signed ones.
// The sum s * a + d * (255 - a) - 128 * 255 lies in [-32640, 32385], so nothing saturates, and
// adding 128 * 255 + 128 = 32768 (a flip of the top bit) gives x + 128 in [128, 65153] unsigned,
// which the div255 multiply rounds as the per-pixel formula does. The target's alpha byte matters
// only for its own channel, which a target without alpha overwrites with 0xFF afterwards.
ORVEX_AVX2_INLINE __m256i overAvx2(__m256i sp, __m256i dp) {
    const __m256i bias = _mm256_set1_epi8(int8_t(0x80));
    const __m256i s8 = _mm256_xor_si256(sp, bias);
    const __m256i d8 = _mm256_xor_si256(dp, bias);
    // Each pixel's alpha byte copied over both bytes of its four channel pairs (for the low and
    // the high two pixels of each 128-bit lane, the order unpack works in), the second byte then
    // complemented.
    const __m256i alphaLo =
        _mm256_setr_epi64x(0x0303030303030303, 0x0707070707070707, 0x0303030303030303, 0x0707070707070707);
    const __m256i alphaHi =
        _mm256_setr_epi64x(0x0B0B0B0B0B0B0B0B, 0x0F0F0F0F0F0F0F0F, 0x0B0B0B0B0B0B0B0B, 0x0F0F0F0F0F0F0F0F);
    const __m256i second = _mm256_set1_epi16(int16_t(0xFF00));
    const __m256i weightsLo = _mm256_xor_si256(_mm256_shuffle_epi8(sp, alphaLo), second);
    const __m256i weightsHi = _mm256_xor_si256(_mm256_shuffle_epi8(sp, alphaHi), second);
    const __m256i top = _mm256_set1_epi16(int16_t(0x8000));
    const __m256i scale = _mm256_set1_epi16(257);
    const __m256i lo =
        _mm256_mulhi_epu16(_mm256_xor_si256(_mm256_maddubs_epi16(weightsLo, _mm256_unpacklo_epi8(s8, d8)), top), scale);
    const __m256i hi =
        _mm256_mulhi_epu16(_mm256_xor_si256(_mm256_maddubs_epi16(weightsHi, _mm256_unpackhi_epi8(s8, d8)), top), scale);
    return _mm256_packus_epi16(lo, hi);
}

struct Avx2Constants {
    __m256i orBits, keep, alphaBits, refs;
    bool transparentKeeps;  // a transparent pixel leaves the target as it was
};

// One block of eight; the tail block (kTail) reads and writes only the lanes in `lanes`.
template <BlendKind kKind, bool kTest, bool kTail>
ORVEX_AVX2_INLINE void blockAvx2(const Avx2Constants& k, const uint32_t* src, uint32_t* dst, __m256i lanes) {
    const __m256i loaded = kTail ? _mm256_maskload_epi32(reinterpret_cast<const int*>(src), lanes)
                                 : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256i sp = _mm256_or_si256(loaded, k.orBits);
    __m256i store = lanes;  // the lanes written
    bool whole = !kTail;    // every lane written
    if constexpr (kKind != BlendKind::Copy) {
        const __m256i laneAlpha = _mm256_and_si256(lanes, k.alphaBits);
        if (k.transparentKeeps && _mm256_testz_si256(sp, laneAlpha)) {
            return;
        }
        if (kKind == BlendKind::Over && _mm256_testc_si256(sp, laneAlpha)) {
            const __m256i out = _mm256_or_si256(sp, k.keep);
            if constexpr (kTail) {
                _mm256_maskstore_epi32(reinterpret_cast<int*>(dst), lanes, out);
            } else {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), out);
            }
            return;
        }
    }
    if constexpr (kTest) {
        // alpha >= ref as whole words: sp >= ref << 24
        store = _mm256_and_si256(store, _mm256_cmpeq_epi32(_mm256_max_epu32(sp, k.refs), sp));
        if ((kKind == BlendKind::Copy || kTail) && _mm256_testz_si256(store, store)) {
            return;
        }
        if constexpr (kKind == BlendKind::Copy || kTail) {
            whole = whole && _mm256_testc_si256(store, lanes);
        }
    }
    __m256i out;
    if constexpr (kKind == BlendKind::Copy) {
        out = _mm256_or_si256(sp, k.keep);
    } else {
        const __m256i old = kTail ? _mm256_maskload_epi32(reinterpret_cast<const int*>(dst), lanes)
                                  : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
        if constexpr (kKind == BlendKind::Over) {
            out = _mm256_or_si256(overAvx2(sp, old), k.keep);
        } else {
            const __m256i dp = _mm256_or_si256(old, k.keep);
            out = _mm256_or_si256(_mm256_packus_epi16(addWideAvx2<false>(sp, dp), addWideAvx2<true>(sp, dp)), k.keep);
        }
        if constexpr (kTest && !kTail) {
            // The target block is loaded already: the pixels that fail the test keep it, and the
            // whole block is stored without a branch on how many passed.
            out = _mm256_blendv_epi8(old, out, store);
        }
    }
    if (whole) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), out);
    } else {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dst), store, out);
    }
}

// One colour over rows of the target: the test is passed or failed once, and the source's part
// of the blend (s * a + 128 per channel for OVER, the rounded s * a for additive) is worked out
// once, leaving per block the target's part: div255(s * a + d * (255 - a)) as
// ((s * a + 128 + d * (255 - a)) * 257) >> 16, or d + round(s * a / 255) saturated.
struct ConstantAvx2 {
    __m256i keep, zero, scale, sourcePart, inverseAlpha, sourceAdd, opaque;
    bool wholeSource;  // OVER with an opaque colour: the colour itself
};

template <BlendKind kKind>
ORVEX_AVX2_INLINE __m256i blendConstantAvx2(const ConstantAvx2& k, __m256i d) {
    if (kKind == BlendKind::Over && k.wholeSource) {
        return k.opaque;
    }
    const __m256i dp = _mm256_or_si256(d, k.keep);
    if constexpr (kKind == BlendKind::Over) {
        const __m256i lo = _mm256_mulhi_epu16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dp, k.zero), k.inverseAlpha), k.sourcePart),
            k.scale);
        const __m256i hi = _mm256_mulhi_epu16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dp, k.zero), k.inverseAlpha), k.sourcePart),
            k.scale);
        return _mm256_or_si256(_mm256_packus_epi16(lo, hi), k.keep);
    } else {
        return _mm256_or_si256(_mm256_adds_epu8(dp, k.sourceAdd), k.keep);
    }
}

template <BlendKind kKind, bool kTest>
__attribute__((target("avx2"))) void writeConstantAvx2(const SpanContext& c, uint32_t sp, uint32_t* dst,
                                                       size_t dstStride, int32_t n, int32_t rows) {
    const uint32_t alpha = sp >> 24;
    if ((kTest && alpha < c.ref) || (alpha == 0 && c.keepMask == 0)) {
        return;  // every pixel fails the test, or leaves the target as it was
    }
    ConstantAvx2 k;
    k.keep = _mm256_set1_epi32(int32_t(c.keepMask));
    k.zero = _mm256_setzero_si256();
    k.scale = _mm256_set1_epi16(257);
    const __m256i s16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int32_t(sp)), k.zero);
    const __m256i half = _mm256_set1_epi16(128);
    k.sourcePart = _mm256_add_epi16(_mm256_mullo_epi16(s16, _mm256_set1_epi16(int16_t(alpha))), half);
    k.inverseAlpha = _mm256_set1_epi16(int16_t(255 - alpha));
    const __m256i sourceBytes = _mm256_packus_epi16(_mm256_mulhi_epu16(k.sourcePart, k.scale), k.zero);
    k.sourceAdd = _mm256_unpacklo_epi64(sourceBytes, sourceBytes);
    k.opaque = _mm256_or_si256(_mm256_set1_epi32(int32_t(sp)), k.keep);
    k.wholeSource = alpha == 255;
    const int32_t whole = n & ~7;
    const __m256i tail = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - whole), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    for (int32_t r = 0; r < rows; ++r, dst += dstStride) {
        for (int32_t i = 0; i < whole; i += 8) {
            auto* at = reinterpret_cast<__m256i*>(dst + i);
            _mm256_storeu_si256(at, blendConstantAvx2<kKind>(k, _mm256_loadu_si256(at)));
        }
        if (whole < n) {
            int* at = reinterpret_cast<int*>(dst + whole);
            _mm256_maskstore_epi32(at, tail, blendConstantAvx2<kKind>(k, _mm256_maskload_epi32(at, tail)));
        }
    }
}

template <bool kTest>
ORVEX_AVX2_INLINE Avx2Constants avx2Constants(const SpanContext& c, uint32_t srcOr) {
    Avx2Constants k;
    k.orBits = _mm256_set1_epi32(int32_t(srcOr));
    k.keep = _mm256_set1_epi32(int32_t(c.keepMask));
    k.alphaBits = _mm256_set1_epi32(int32_t(0xFF000000u));
    k.refs = _mm256_set1_epi32(int32_t(c.ref << 24));
    k.transparentKeeps = c.keepMask == 0 || (kTest && c.ref > 0);
    return k;
}

// The rows of one rectangle; the first ones asked for already when kPrefetch is false. Short rows
// ask for the row kPrefetchRows ahead a line with each block, so that the requests do not queue up
// at the start of a row; past the last row, for the first rows of `next` (the next rectangle of a
// run, when it is as wide), or else for their own lines, which are there already.
template <BlendKind kKind, bool kTest, bool kPrefetch>
ORVEX_AVX2_INLINE void rowsAvx2(const Avx2Constants& k, const uint32_t* src, size_t srcStride, uint32_t* dst,
                                size_t dstStride, int32_t n, int32_t rows, const uint32_t* next = nullptr) {
    const __m256i all = _mm256_set1_epi32(-1);
    const int32_t whole = n & ~7;
    const __m256i tail = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - whole), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    if constexpr (kPrefetch) {
        prefetchFirstRows(dst, dstStride, n, rows);
    }
    const bool ask = n <= kPrefetchWidth;
    for (int32_t r = 0; r < rows; ++r, src += srcStride, dst += dstStride) {
        if (ask) {
            const uint32_t* ahead = r + kPrefetchRows < rows ? dst + size_t(kPrefetchRows) * dstStride
                                    : next != nullptr        ? next + size_t(r + kPrefetchRows - rows) * dstStride
                                                             : dst;
            prefetchLine(ahead + n - 1);
            for (int32_t i = 0; i < whole; i += 8) {
                prefetchLine(ahead + i);
                blockAvx2<kKind, kTest, false>(k, src + i, dst + i, all);
            }
            if (whole < n) {
                prefetchLine(ahead + whole);
            }
        } else {
            for (int32_t i = 0; i < whole; i += 8) {
                blockAvx2<kKind, kTest, false>(k, src + i, dst + i, all);
            }
        }
        if (whole < n) {
            blockAvx2<kKind, kTest, true>(k, src + whole, dst + whole, tail);
        }
    }
}

template <BlendKind kKind, bool kTest>
__attribute__((target("avx2"))) void writeAvx2(const SpanContext& c, const uint32_t* src, size_t srcStride,
                                               uint32_t srcOr, uint32_t* dst, size_t dstStride, int32_t n,
                                               int32_t rows) {
    if constexpr (kKind != BlendKind::Copy) {
        if (c.constantSource && n > 0) {
            return writeConstantAvx2<kKind, kTest>(c, src[0] | srcOr, dst, dstStride, n, rows);
        }
    }
    if constexpr (kTest) {
        if ((srcOr >> 24) == 0xFFu) {  // opaque sources (X8 textures) pass every reference
            return writeAvx2<kKind, false>(c, src, srcStride, srcOr, dst, dstStride, n, rows);
        }
    }
    rowsAvx2<kKind, kTest, true>(avx2Constants<kTest>(c, srcOr), src, srcStride, dst, dstStride, n, rows);
}

// Rectangles far apart in the target (sprites, glyphs) wait for memory row by row unless their
// rows are asked for early: the sixteen-pixel writer asks for those of the rectangle kRectsAhead
// on while one is written.
constexpr size_t kRectsAhead = 2;

inline void prefetchRect(const SpanRect* rects, size_t i, size_t count, size_t dstStride) {
    if (i < count) {
        prefetchFirstRows(rects[i].dst, dstStride, rects[i].n, rects[i].rows);
    }
}

// A run of textured rectangles (never one colour): the constants are made once for the run.
template <BlendKind kKind, bool kTest>
__attribute__((target("avx2"))) void writeRectsAvx2(const SpanContext& c, const SpanRect* rects, size_t count,
                                                    size_t srcStride, uint32_t srcOr, size_t dstStride) {
    if constexpr (kTest) {
        if ((srcOr >> 24) == 0xFFu) {
            return writeRectsAvx2<kKind, false>(c, rects, count, srcStride, srcOr, dstStride);
        }
    }
    // The rows asked for ahead run on into the next rectangle when it is as wide (and both have
    // kPrefetchRows rows); otherwise its first rows are asked for at once.
    const Avx2Constants k = avx2Constants<kTest>(c, srcOr);
    prefetchRect(rects, 0, count, dstStride);
    for (size_t i = 0; i < count; ++i) {
        const SpanRect& r = rects[i];
        const SpanRect* next = i + 1 < count ? &rects[i + 1] : nullptr;
        const bool chained =
            next != nullptr && next->n == r.n && r.rows >= kPrefetchRows && next->rows >= kPrefetchRows;
        if (next != nullptr && !chained) {
            prefetchRect(rects, i + 1, count, dstStride);
        }
        rowsAvx2<kKind, kTest, false>(k, r.src, srcStride, r.dst, dstStride, r.n, r.rows,
                                      chained ? next->dst : nullptr);
    }
}

#define ORVEX_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

// Sixteen pixels at a time and the last few under a lane mask, in 16-bit lanes: per channel
// s * a + d * (255 - a) (OVER) or s * a (additive, plus d and saturated by the pack), rounded as
// ((x + 128) * 257) >> 16, which is the same integer as div255 (for y = x + 128 < 65536,
// (257 y) >> 16 and (y + (y >> 8)) >> 8 agree). The alpha test (alpha >= ref) becomes the store
// mask. Blocks that are wholly transparent or (for OVER) wholly opaque take the shortcut their
// formula reduces to, as in the eight-pixel writer.
template <BlendKind kKind>
ORVEX_AVX512 inline __m512i blendHalfAvx512(__m512i s16, __m512i d16, __m512i a16) {
    const __m512i x = _mm512_mullo_epi16(s16, a16);
    const __m512i half = _mm512_set1_epi16(128);
    const __m512i scale = _mm512_set1_epi16(257);
    if constexpr (kKind == BlendKind::Over) {
        const __m512i ia = _mm512_xor_si512(a16, _mm512_set1_epi16(255));
        return _mm512_mulhi_epu16(_mm512_add_epi16(_mm512_add_epi16(x, _mm512_mullo_epi16(d16, ia)), half), scale);
    } else {
        return _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_add_epi16(x, half), scale), d16);
    }
}

// A whole block (kTail false, `lanes` all set) is loaded and stored without a mask; only the tail
// block of a row reads and writes under its lane mask.
template <BlendKind kKind, bool kTest, bool kTail>
ORVEX_AVX512 inline void blockAvx512(const uint32_t* src, uint32_t* dst, __mmask16 lanes, __m512i orBits, __m512i keep,
                                     __m512i refs, bool transparentKeeps) {
    const __m512i loaded = kTail ? _mm512_maskz_loadu_epi32(lanes, src) : _mm512_loadu_si512(src);
    const __m512i sp = _mm512_or_si512(loaded, orBits);
    const __m512i alphaBits = _mm512_set1_epi32(int32_t(0xFF000000u));
    __m512i out;
    if constexpr (kKind == BlendKind::Copy) {
        out = _mm512_or_si512(sp, keep);
    } else {
        if (transparentKeeps && _mm512_mask_test_epi32_mask(lanes, sp, alphaBits) == 0) {
            return;
        }
        if (kKind == BlendKind::Over && _mm512_mask_cmpge_epu32_mask(lanes, sp, alphaBits) == lanes) {
            if constexpr (kTail) {
                _mm512_mask_storeu_epi32(dst, lanes, _mm512_or_si512(sp, keep));  // 255 passes every test
            } else {
                _mm512_storeu_si512(dst, _mm512_or_si512(sp, keep));
            }
            return;
        }
        // The alpha byte of each pixel spread over its four 16-bit channel lanes, for the low and
        // the high two pixels of every 128-bit lane (the order unpack works in): byte indexes 3
        // and 7, then 11 and 15, each followed by a zeroing index.
        const __m512i alphaLo =
            _mm512_set4_epi32(int32_t(0xFF07FF07u), int32_t(0xFF07FF07u), int32_t(0xFF03FF03u), int32_t(0xFF03FF03u));
        const __m512i alphaHi =
            _mm512_set4_epi32(int32_t(0xFF0FFF0Fu), int32_t(0xFF0FFF0Fu), int32_t(0xFF0BFF0Bu), int32_t(0xFF0BFF0Bu));
        const __m512i zero = _mm512_setzero_si512();
        const __m512i old = kTail ? _mm512_maskz_loadu_epi32(lanes, dst) : _mm512_loadu_si512(dst);
        const __m512i dp = _mm512_or_si512(old, keep);
        const __m512i lo = blendHalfAvx512<kKind>(_mm512_unpacklo_epi8(sp, zero), _mm512_unpacklo_epi8(dp, zero),
                                                  _mm512_shuffle_epi8(sp, alphaLo));
        const __m512i hi = blendHalfAvx512<kKind>(_mm512_unpackhi_epi8(sp, zero), _mm512_unpackhi_epi8(dp, zero),
                                                  _mm512_shuffle_epi8(sp, alphaHi));
        out = _mm512_or_si512(_mm512_packus_epi16(lo, hi), keep);
    }
    if constexpr (kTest) {
        const __mmask16 passed = _mm512_mask_cmpge_epu32_mask(lanes, sp, refs);
        if (kTail || passed != 0xFFFF) {
            _mm512_mask_storeu_epi32(dst, passed, out);
            return;
        }
    } else if constexpr (kTail) {
        _mm512_mask_storeu_epi32(dst, lanes, out);
        return;
    }
    _mm512_storeu_si512(dst, out);
}

// One colour over rows of the target, sixteen pixels a block: the eight-pixel writer's constant
// path (ConstantAvx2) with its constants made sixteen lanes wide, whole blocks stored without a
// mask.
struct ConstantAvx512 {
    __m512i keep, zero, scale, sourcePart, inverseAlpha, sourceAdd, opaque;
    bool wholeSource;
};

template <BlendKind kKind>
ORVEX_AVX512 inline __m512i blendConstantAvx512(const ConstantAvx512& k, __m512i d) {
    if (kKind == BlendKind::Over && k.wholeSource) {
        return k.opaque;
    }
    const __m512i dp = _mm512_or_si512(d, k.keep);
    if constexpr (kKind == BlendKind::Over) {
        const __m512i lo = _mm512_mulhi_epu16(
            _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(dp, k.zero), k.inverseAlpha), k.sourcePart),
            k.scale);
        const __m512i hi = _mm512_mulhi_epu16(
            _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(dp, k.zero), k.inverseAlpha), k.sourcePart),
            k.scale);
        return _mm512_or_si512(_mm512_packus_epi16(lo, hi), k.keep);
    } else {
        return _mm512_or_si512(_mm512_adds_epu8(dp, k.sourceAdd), k.keep);
    }
}

template <BlendKind kKind, bool kTest>
ORVEX_AVX512 void writeConstantAvx512(const SpanContext& c, uint32_t sp, uint32_t* dst, size_t dstStride, int32_t n,
                                      int32_t rows) {
    const uint32_t alpha = sp >> 24;
    if ((kTest && alpha < c.ref) || (alpha == 0 && c.keepMask == 0)) {
        return;  // every pixel fails the test, or leaves the target as it was
    }
    ConstantAvx512 k;
    k.keep = _mm512_set1_epi32(int32_t(c.keepMask));
    k.zero = _mm512_setzero_si512();
    k.scale = _mm512_set1_epi16(257);
    const __m512i s16 = _mm512_unpacklo_epi8(_mm512_set1_epi32(int32_t(sp)), k.zero);
    k.sourcePart = _mm512_add_epi16(_mm512_mullo_epi16(s16, _mm512_set1_epi16(int16_t(alpha))), _mm512_set1_epi16(128));
    k.inverseAlpha = _mm512_set1_epi16(int16_t(255 - alpha));
    const __m512i sourceWords = _mm512_mulhi_epu16(k.sourcePart, k.scale);
    k.sourceAdd = _mm512_packus_epi16(sourceWords, sourceWords);
    k.opaque = _mm512_or_si512(_mm512_set1_epi32(int32_t(sp)), k.keep);
    k.wholeSource = alpha == 255;
    const int32_t whole = n & ~15;
    const __mmask16 tail = __mmask16((1u << (n - whole)) - 1);
    for (int32_t r = 0; r < rows; ++r, dst += dstStride) {
        for (int32_t i = 0; i < whole; i += 16) {
            _mm512_storeu_si512(dst + i, blendConstantAvx512<kKind>(k, _mm512_loadu_si512(dst + i)));
        }
        if (tail != 0) {
            _mm512_mask_storeu_epi32(dst + whole, tail,
                                     blendConstantAvx512<kKind>(k, _mm512_maskz_loadu_epi32(tail, dst + whole)));
        }
    }
}

struct Avx512Constants {
    __m512i orBits, keep, refs;
    bool transparentKeeps;
};

template <bool kTest>
ORVEX_AVX512 inline Avx512Constants avx512Constants(const SpanContext& c, uint32_t srcOr) {
    Avx512Constants k;
    k.orBits = _mm512_set1_epi32(int32_t(srcOr));
    k.keep = _mm512_set1_epi32(int32_t(c.keepMask));
    k.refs = _mm512_set1_epi32(int32_t(c.ref << 24));  // alpha >= ref as whole words
    k.transparentKeeps = c.keepMask == 0 || (kTest && c.ref > 0);
    return k;
}

// The rows of one rectangle; the first ones asked for already when kPrefetch is false.
template <BlendKind kKind, bool kTest, bool kPrefetch>
ORVEX_AVX512 inline void rowsAvx512(const Avx512Constants& k, const uint32_t* src, size_t srcStride, uint32_t* dst,
                                    size_t dstStride, int32_t n, int32_t rows) {
    const int32_t whole = n & ~15;
    const __mmask16 tail = __mmask16((1u << (n - whole)) - 1);
    if constexpr (kPrefetch) {
        prefetchFirstRows(dst, dstStride, n, rows);
    }
    for (int32_t r = 0; r < rows; ++r, src += srcStride, dst += dstStride) {
        prefetchAhead(dst, dstStride, n, r, rows);
        for (int32_t i = 0; i < whole; i += 16) {
            blockAvx512<kKind, kTest, false>(src + i, dst + i, 0xFFFF, k.orBits, k.keep, k.refs, k.transparentKeeps);
        }
        if (tail != 0) {
            blockAvx512<kKind, kTest, true>(src + whole, dst + whole, tail, k.orBits, k.keep, k.refs,
                                            k.transparentKeeps);
        }
    }
}

template <BlendKind kKind, bool kTest>
ORVEX_AVX512 void writeAvx512(const SpanContext& c, const uint32_t* src, size_t srcStride, uint32_t srcOr,
                              uint32_t* dst, size_t dstStride, int32_t n, int32_t rows) {
    // Rows of up to eight pixels (small sprites, glyphs) are one eight-pixel block: cheaper than a
    // sixteen-lane block under a mask, and the same integers.
    if (n <= 8) {
        return writeAvx2<kKind, kTest>(c, src, srcStride, srcOr, dst, dstStride, n, rows);
    }
    if constexpr (kKind != BlendKind::Copy) {
        if (c.constantSource) {
            return writeConstantAvx512<kKind, kTest>(c, src[0] | srcOr, dst, dstStride, n, rows);
        }
    }
    if constexpr (kTest) {
        if ((srcOr >> 24) == 0xFFu) {  // opaque sources (X8 textures) pass every reference
            return writeAvx512<kKind, false>(c, src, srcStride, srcOr, dst, dstStride, n, rows);
        }
    }
    rowsAvx512<kKind, kTest, true>(avx512Constants<kTest>(c, srcOr), src, srcStride, dst, dstStride, n, rows);
}

// A run of textured rectangles, as writeRectsAvx2; rows of up to eight pixels as eight-pixel blocks.
template <BlendKind kKind, bool kTest>
ORVEX_AVX512 void writeRectsAvx512(const SpanContext& c, const SpanRect* rects, size_t count, size_t srcStride,
                                   uint32_t srcOr, size_t dstStride) {
    if constexpr (kTest) {
        if ((srcOr >> 24) == 0xFFu) {
            return writeRectsAvx512<kKind, false>(c, rects, count, srcStride, srcOr, dstStride);
        }
    }
    const Avx2Constants narrow = avx2Constants<kTest>(c, srcOr);
    const Avx512Constants wide = avx512Constants<kTest>(c, srcOr);
    for (size_t i = 0; i < kRectsAhead; ++i) {
        prefetchRect(rects, i, count, dstStride);
    }
    for (size_t i = 0; i < count; ++i) {
        prefetchRect(rects, i + kRectsAhead, count, dstStride);
        const SpanRect& r = rects[i];
        if (r.n <= 8) {
            rowsAvx2<kKind, kTest, false>(narrow, r.src, srcStride, r.dst, dstStride, r.n, r.rows);
        } else {
            rowsAvx512<kKind, kTest, false>(wide, r.src, srcStride, r.dst, dstStride, r.n, r.rows);
        }
    }
}
#endif

// A run of rectangles through a writer of one rectangle, which asks for its own rows.
template <SpanWrite kWrite>
void writeRects(const SpanContext& c, const SpanRect* rects, size_t count, size_t srcStride, uint32_t srcOr,
                size_t dstStride) {
    for (size_t i = 0; i < count; ++i) {
        kWrite(c, rects[i].src, srcStride, srcOr, rects[i].dst, dstStride, rects[i].n, rects[i].rows);
    }
}

// The run writers of a table.
template <template <BlendKind, TestKind> class Table>
struct RectWriters {
    template <BlendKind kKind, TestKind kTest>
    struct Of {
        static constexpr SpanWriteRects kWrite = Table<kKind, kTest>::kWriteRects;
    };
};

template <template <BlendKind, TestKind> class Table>
auto pick(BlendKind kind, TestKind test) {
    using Writer = std::remove_const_t<decltype(Table<BlendKind::Copy, TestKind::None>::kWrite)>;
    static constexpr Writer kWriters[4][3] = {
        {Table<BlendKind::Copy, TestKind::None>::kWrite, Table<BlendKind::Copy, TestKind::GreaterEqual>::kWrite,
         Table<BlendKind::Copy, TestKind::Generic>::kWrite},
        {Table<BlendKind::Over, TestKind::None>::kWrite, Table<BlendKind::Over, TestKind::GreaterEqual>::kWrite,
         Table<BlendKind::Over, TestKind::Generic>::kWrite},
        {Table<BlendKind::Additive, TestKind::None>::kWrite, Table<BlendKind::Additive, TestKind::GreaterEqual>::kWrite,
         Table<BlendKind::Additive, TestKind::Generic>::kWrite},
        {Table<BlendKind::Generic, TestKind::None>::kWrite, Table<BlendKind::Generic, TestKind::GreaterEqual>::kWrite,
         Table<BlendKind::Generic, TestKind::Generic>::kWrite}};
    return kWriters[int(kind)][int(test)];
}

template <BlendKind kKind, TestKind kTest>
struct PlainWriters {
    static constexpr SpanWrite kWrite = writePlain<kKind, kTest>;
    static constexpr SpanWriteRects kWriteRects = writeRects<kWrite>;
};

#ifdef ORVEX_GPU_X86
// The hand-written writers serve the blend kinds but the generic one and the tests but the generic
// one; the rest take the plain loops built for the same instruction set.
constexpr bool handWritten(BlendKind kind, TestKind test) {
    return kind != BlendKind::Generic && test != TestKind::Generic;
}

// The wide writer of one instruction set for a blend and test kind.
template <BlendKind kKind, TestKind kTest, SpanWriter kWidth>
struct WideWriters {
    static constexpr SpanWrite kWrite = [] {
        if constexpr (!handWritten(kKind, kTest)) {
            return writePlainAvx2<kKind, kTest>;
        } else if constexpr (kWidth == SpanWriter::Avx512) {
            return writeAvx512<kKind, kTest == TestKind::GreaterEqual>;
        } else {
            return writeAvx2<kKind, kTest == TestKind::GreaterEqual>;
        }
    }();
    // The run writer: the hand-written ones make their constants once a run.
    static constexpr SpanWriteRects kWriteRects = [] {
        if constexpr (!handWritten(kKind, kTest)) {
            return writeRects<writePlainAvx2<kKind, kTest>>;
        } else if constexpr (kWidth == SpanWriter::Avx512) {
            return writeRectsAvx512<kKind, kTest == TestKind::GreaterEqual>;
        } else {
            return writeRectsAvx2<kKind, kTest == TestKind::GreaterEqual>;
        }
    }();
};
template <BlendKind kKind, TestKind kTest>
using Avx2Writers = WideWriters<kKind, kTest, SpanWriter::Avx2>;
template <BlendKind kKind, TestKind kTest>
using Avx512Writers = WideWriters<kKind, kTest, SpanWriter::Avx512>;
#endif

}  // namespace

SpanWrite chooseSpanWrite(BlendKind kind, TestKind test, SpanWriter widest) {
#ifdef ORVEX_GPU_X86
    switch (widest) {
        case SpanWriter::Avx512:
            return pick<Avx512Writers>(kind, test);
        case SpanWriter::Avx2:
            return pick<Avx2Writers>(kind, test);
        case SpanWriter::Plain:
            break;
    }
#else
    (void)widest;
#endif
    return pick<PlainWriters>(kind, test);
}

SpanWriteRects chooseSpanWriteRects(BlendKind kind, TestKind test, SpanWriter widest) {
#ifdef ORVEX_GPU_X86
    switch (widest) {
        case SpanWriter::Avx512:
            return pick<RectWriters<Avx512Writers>::Of>(kind, test);
        case SpanWriter::Avx2:
            return pick<RectWriters<Avx2Writers>::Of>(kind, test);
        case SpanWriter::Plain:
            break;
    }
#else
    (void)widest;
#endif
    return pick<RectWriters<PlainWriters>::Of>(kind, test);
}

}  // namespace Raster

}  // namespace Platform::Gpu
