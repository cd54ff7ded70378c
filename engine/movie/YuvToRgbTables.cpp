/*
 * Converts planar Y'CbCr pictures into 32-bit pixels with alpha 0xFF, red in bits 16 to 23, green
 * in 8 to 15 and blue in 0 to 7. One shared table object, built on first use, precomputes each
 * colour term for all 256 sample values, plus a clamp table shifted by kClampBias. `convert` walks
 * the picture row by row. When the CPU has AVX2 and the chroma layout allows it, it converts eight
 * pixels at a time, then finishes each row with table lookups. Both paths apply the same
 * fixed-point formulas.
 */
#include "engine/movie/YuvToRgbTables.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVEX_MOVIE_X86 1
#endif

namespace Theora {

namespace {

// 16.16 fixed point of 1.164, 1.596, 0.391, 0.813 and 2.018 with the offsets 16 and 128 folded
// in (and 32767 added to the chroma terms): each table entry is (scale * i - offset) >> 16, the
// shift arithmetic for negative values.
struct Term {
    int32_t scale, offset;
    int32_t at(int32_t i) const { return (scale * i - offset) >> 16; }
};
// Example: at(16) = (76284 * 16 - 1220544) >> 16 = 0, and at(235) = (17926740 - 1220544) >> 16 =
// 254.
constexpr Term kLuma{76284, 1220544};
constexpr Term kRedV{104596, 13355521};
constexpr Term kGreenU{25625, 3247233};
constexpr Term kGreenV{53281, 6787201};
constexpr Term kBlueU{132250, 16895233};

#ifdef ORVEX_MOVIE_X86
// The term for eight values.
__attribute__((target("avx2"), always_inline)) inline __m256i term(__m256i i, Term t) {
    return _mm256_srai_epi32(
        _mm256_sub_epi32(_mm256_mullo_epi32(i, _mm256_set1_epi32(t.scale)), _mm256_set1_epi32(t.offset)), 16);
}

// 0 below 0, 255 from 255 up.
__attribute__((target("avx2"), always_inline)) inline __m256i clamp(__m256i k) {
    return _mm256_min_epi32(_mm256_max_epi32(k, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

// Eight pixels at a time with the tables' formulas, while eight more remain; the chroma is read
// as the planes give it: one sample a pixel (shift 0) or one for two pixels starting on an even
// column (shift 1). Returns the pixels converted.
__attribute__((target("avx2"))) uint32_t convertRowAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                                        uint32_t chromaShiftX, uint32_t width, uint32_t* out) {
    const __m256i alpha = _mm256_set1_epi32(int32_t(0xFF000000u));
    // Gives eight chroma bytes in the low half of the register. With shift 1 it reads four samples
    // from column / 2 and unpacks each against itself, so pixels 2k and 2k+1 share sample k.
    auto chroma = [chromaShiftX](const uint8_t* plane, uint32_t column) {
        if (chromaShiftX == 0) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(plane + column));
        }
        int32_t four = 0;
        std::memcpy(&four, plane + column / 2, 4);
        const __m128i samples = _mm_cvtsi32_si128(four);
        return _mm_unpacklo_epi8(samples, samples);
    };
    uint32_t column = 0;
    // Stops once fewer than eight pixels remain. The caller's scalar loop resumes at the returned
    // column.
    for (; column + 8 <= width; column += 8) {
        const __m256i luma = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y + column)));
        const __m256i cu = _mm256_cvtepu8_epi32(chroma(u, column));
        const __m256i cv = _mm256_cvtepu8_epi32(chroma(v, column));
        const __m256i c = term(luma, kLuma);
        const __m256i red = _mm256_add_epi32(c, term(cv, kRedV));
        const __m256i green = _mm256_sub_epi32(_mm256_sub_epi32(c, term(cu, kGreenU)), term(cv, kGreenV));
        const __m256i blue = _mm256_add_epi32(c, term(cu, kBlueU));
        // ORs the clamped channels into place, so alpha and colour bits never overlap.
        const __m256i pixels = _mm256_or_si256(_mm256_or_si256(alpha, _mm256_slli_epi32(clamp(red), 16)),
                                               _mm256_or_si256(_mm256_slli_epi32(clamp(green), 8), clamp(blue)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + column), pixels);
    }
    return column;
}
#endif

}  // namespace

YuvToRgbTables::YuvToRgbTables() {
    for (int32_t i = 0; i < 256; ++i) {
        y_[i] = kLuma.at(i);
        rv_[i] = kRedV.at(i);
        gu_[i] = kGreenU.at(i);
        gv_[i] = kGreenV.at(i);
        bu_[i] = kBlueU.at(i);
    }
    // Fills the clamp table over k from -kClampBias up to 1023 - kClampBias. Lookups add
    // kClampBias, so negative sums land on the low entries, which hold 0.
    for (int32_t k = -kClampBias; k < 1024 - kClampBias; ++k) {
        clamp_[k + kClampBias] = static_cast<uint8_t>(k < 0 ? 0 : (k > 255 ? 255 : k));
    }
#ifdef ORVEX_MOVIE_X86
    // Checked once at run time, so a CPU without AVX2 never enters convertRowAvx2 and uses only
    // the scalar loop.
    wide_ = __builtin_cpu_supports("avx2");
#endif
}

const YuvToRgbTables& YuvToRgbTables::instance() {
    // A function-local static, so it is built once even if several threads call this together.
    static const YuvToRgbTables tables;
    return tables;
}

uint32_t YuvToRgbTables::pixel(uint8_t y, uint8_t u, uint8_t v) const {
    const int32_t c = y_[y];
    const uint32_t red = clamp_[c + rv_[v] + kClampBias];
    const uint32_t green = clamp_[c - gu_[u] - gv_[v] + kClampBias];
    const uint32_t blue = clamp_[c + bu_[u] + kClampBias];
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

void YuvToRgbTables::convert(const YuvPlanes& planes, uint32_t offsetX, uint32_t offsetY, uint32_t width,
                             uint32_t height, uint32_t* out, uint32_t rowPixels) const {
    const uint8_t* clamp = clamp_.data() + kClampBias;
    for (uint32_t row = 0; row < height; ++row) {
        const uint32_t lumaRow = offsetY + row;
        const uint8_t* y = planes.y + static_cast<intptr_t>(lumaRow) * planes.yStride + offsetX;
        // Example: with chromaShiftY 1, luma rows 4 and 5 both read chroma row 2.
        const intptr_t chromaRow = static_cast<intptr_t>(lumaRow >> planes.chromaShiftY) * planes.uvStride;
        const uint8_t* u = planes.u + chromaRow;
        const uint8_t* v = planes.v + chromaRow;
        uint32_t* target = out + static_cast<std::size_t>(row) * rowPixels;
        uint32_t column = 0;
#ifdef ORVEX_MOVIE_X86
        // Whole pictures start on an even column; another offset with halved chroma goes below.
        if (wide_ && (planes.chromaShiftX == 0 || (planes.chromaShiftX == 1 && offsetX % 2 == 0))) {
            // Moves the chroma pointers to the picture's first column, so the helper's
            // column-relative reads line up. Example: offsetX 6 with shift 1 starts at sample 3.
            column = convertRowAvx2(y, u + (offsetX >> planes.chromaShiftX), v + (offsetX >> planes.chromaShiftX),
                                    planes.chromaShiftX, width, target);
        }
#endif
        for (; column < width; ++column) {
            // Example: offsetX 3, column 0, shift 1 gives chroma index 1, which is how odd offsets
            // are handled.
            const uint32_t chroma = (offsetX + column) >> planes.chromaShiftX;
            const int32_t c = y_[y[column]];
            const int32_t vv = v[chroma];
            const int32_t uu = u[chroma];
            const uint32_t red = clamp[c + rv_[vv]];
            const uint32_t green = clamp[c - gu_[uu] - gv_[vv]];
            const uint32_t blue = clamp[c + bu_[uu]];
            target[column] = 0xFF000000u | red << 16 | green << 8 | blue;
        }
    }
}

}  // namespace Theora
