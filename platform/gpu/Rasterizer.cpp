/*
 * Draws triangles and quads into a PipelineState's target image, span by span, choosing per
 * triangle among constant, shaded, direct, row-sampled and general sampling paths. Quads first try
 * the rectangle paths before falling back to two triangles. drawQuadHeld can instead hold direct,
 * unchanged-texel rectangles in a run that flushHeld writes as one batch. drawTriangle, drawQuad
 * and drawStripPair flush that run before drawing, so held rectangles reach the target in draw
 * order. A span buffer, a cached constant span, the last rectangle's memo and the run's anchor
 * persist between calls; setters that change the path choices invalidate them.
 */
#include "platform/gpu/Rasterizer.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

#include "platform/gpu/RasterTriangle.h"
#include "platform/gpu/TextureSampling.h"

namespace Platform::Gpu {

using namespace Raster;

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFFu;
}  // namespace

Rasterizer::Rasterizer()
    : writer_(defaultSpanWriter()),
      stage_(std::make_unique<StageCache>()),
      rectangle_(std::make_unique<RectangleMemo>()),
      held_(std::make_unique<HeldRun>()) {
    // append flushes at kMaxRects, so the run never grows past this reserve and its pushes never
    // reallocate.
    held_->rects.reserve(HeldRun::kMaxRects);
}

Rasterizer::~Rasterizer() = default;

void Rasterizer::setDirectPathEnabled(bool enabled) {
    // Held rectangles were chosen under the old setting, so they are written first. The memo and
    // the anchor embed path choices, so they are dropped.
    flushHeld();
    directEnabled_ = enabled;
    rectangle_->valid = false;
    held_->anchor.valid = false;
}

SpanWriter Rasterizer::setSpanWriter(SpanWriter writer) {
    flushHeld();
    rectangle_->valid = false;
    held_->anchor.valid = false;
    // std::min caps the request at processorSpanWriter(), so a writer ordered after it is never
    // used; the caller gets back the writer actually in effect.
    writer_ = std::min(writer, processorSpanWriter());
    return writer_;
}

void Rasterizer::writeSpan(const Triangle& t, const uint32_t* src, uint32_t srcOr, uint32_t* dst, int32_t n) {
    // A single row, so both strides are 0.
    t.write(t.context, src, 0, srcOr, dst, 0, n, 1);
}

uint32_t* Rasterizer::spanBuffer(size_t n) {
    // The buffer only ever grows. Handing it out resets the constant count, because the caller may
    // overwrite its contents.
    if (span_.size() < n) {
        span_.resize(n);
    }
    spanConstantCount_ = 0;
    return span_.data();
}

const uint32_t* Rasterizer::constantSpan(const Triangle& t, size_t n) {
    // The same colour span after span: fill the buffer only when it grows or changes.
    if (spanConstantCount_ < n || spanConstant_ != t.constantSource) {
        uint32_t* fill = spanBuffer(n);
        std::fill(fill, fill + n, t.constantSource);
        // Set after spanBuffer has cleared the count, so the buffer is again marked as holding
        // this constant.
        spanConstant_ = t.constantSource;
        spanConstantCount_ = n;
    }
    return span_.data();
}

bool Rasterizer::sampleRowSpan(const Triangle& t, int64_t py, int64_t left, int32_t n, uint32_t* out) {
    const double dpy = double(py);
    // A false result means row sampling cannot serve this span; drawSpan then takes the general
    // per-pixel path.
    return sampleRow(*t.tex, t.pu.c + t.pu.dy * dpy, t.pv.c + t.pv.dy * dpy, t.pu.dx, left, n,
                     writer_ != SpanWriter::Plain, columns_, out);
}

// The stage's output for n sampled texels, in place (the stage of a triangle whose colour is the
// same at every pixel).
void Rasterizer::combineSpan(const Triangle& t, uint32_t* src, int32_t n) const {
    if (t.modulates) {
        modulateTexels(src, 0, t.multipliers, n, writer_ != SpanWriter::Plain, src);
    } else if (!t.identityCombine) {
        for (int32_t i = 0; i < n; ++i) {
            src[i] = t.combineTexel(src[i], 0, 0);
        }
    }
}

void Rasterizer::drawSpan(const Triangle& t, int64_t py, int64_t left, int64_t right) {
    const PipelineState& s = *t.s;
    const int32_t n = int32_t(right - left + 1);
    // The target row is indexed directly, so py and left..right must already be inside the target;
    // clipping happens before the span is set up.
    uint32_t* dst = s.target->row(uint32_t(py)) + left;
    const double dpy = double(py);
    if (t.path == SpanPath::Constant) {
        writeSpan(t, constantSpan(t, size_t(n)), 0, dst, n);
        return;
    }
    uint32_t* src = spanBuffer(size_t(n));
    if (t.path == SpanPath::Shaded) {
        for (int32_t i = 0; i < n; ++i) {
            // With no texture, the stage is fed an opaque white texel and the interpolated diffuse
            // colour.
            src[i] = combine(s, kWhite, t.colorAt(double(left + i), dpy));
        }
        writeSpan(t, src, 0, dst, n);
        return;
    }
    const PixelImage& tex = *t.tex;
    if (t.path == SpanPath::Direct) {
        int64_t tu0, tv0;
        t.texelAt(py, left, tu0, tv0);
        // With bilinear filtering, the direct path needs both positions on whole texels (low 8
        // bits zero); otherwise it falls through to row sampling or the general path.
        if (t.directAt(tu0, tv0)) {
            // Texel centres land on pixel centres: the texels are the samples.
            const uint32_t* texels = tex.row(t.directRow(tv0));
            // Texels of an X8 texture have their top byte forced opaque, as PixelImage::read does.
            const uint32_t alphaFill = tex.hasAlpha() ? 0u : 0xFF000000u;
            uint32_t x = t.directColumn(tu0);
            for (int32_t i = 0; i < n;) {
                // Runs split at the texture's right edge and continue from column 0; with width
                // 64, x 60 and n 10, that is 4 texels and then 6.
                const int32_t run = std::min<int32_t>(n - i, int32_t(tex.width - x));
                if (t.identityCombine) {
                    // An identity stage writes texels straight to the target and leaves `src`
                    // unused, which is why the write below is skipped in that case.
                    writeSpan(t, texels + x, alphaFill, dst + i, run);
                } else if (t.modulates) {
                    modulateTexels(texels + x, alphaFill, t.multipliers, run, writer_ != SpanWriter::Plain, src + i);
                } else {
                    for (int32_t k = 0; k < run; ++k) {
                        src[i + k] = t.combineTexel(texels[x + k] | alphaFill, 0, 0);
                    }
                }
                i += run;
                x = 0;
            }
            if (!t.identityCombine) {
                writeSpan(t, src, 0, dst, n);
            }
            // directSpans_ counts rows served by the direct and row-sampled paths.
            ++directSpans_;
            return;
        }
    }
    if (t.rowSampled && sampleRowSpan(t, py, left, n, src)) {
        combineSpan(t, src, n);
        writeSpan(t, src, 0, dst, n);
        ++directSpans_;
        return;
    }
    const double rowU = t.pu.c + t.pu.dy * dpy;
    const double rowV = t.pv.c + t.pv.dy * dpy;
    for (int32_t i = 0; i < n; ++i) {
        const double px = double(left + i);
        // Texel positions are rounded to 1/256 texel, per pixel, from the row's offset.
        const int64_t tu = roundToInt(rowU + t.pu.dx * px);
        const int64_t tv = roundToInt(rowV + t.pv.dx * px);
        const uint32_t texel = t.linear ? sampleLinear(tex, tu, tv) : samplePoint(tex, tu, tv);
        src[i] = t.combineTexel(texel, px, dpy);
    }
    writeSpan(t, src, 0, dst, n);
}

void Rasterizer::drawRectangle(const Triangle& t, int64_t left, int64_t right, int64_t top, int64_t bottom) {
    const int32_t n = int32_t(right - left + 1);
    const size_t targetWidth = t.s->target->width;
    uint32_t* dst = t.s->target->row(uint32_t(top)) + left;
    if (t.path == SpanPath::Constant) {
        // One source row for every target row.
        t.write(t.context, constantSpan(t, size_t(n)), 0, 0, dst, targetWidth, n, int32_t(bottom - top + 1));
        return;
    }
    if (t.path == SpanPath::Direct && t.identityCombine) {
        drawTexelRectangle(t, left, right, top, bottom);
        return;
    }
    for (int64_t py = top; py <= bottom; ++py) {
        drawSpan(t, py, left, right);
    }
}

// Texel rows straight into the span writer: the rectangle's first texel is worked out once, then
// each row is the next texel row (wrapping) from the same column, as many rows at once as the
// texture has before it wraps.
void Rasterizer::drawTexelRectangle(const Triangle& t, int64_t left, int64_t right, int64_t top, int64_t bottom) {
    const PixelImage& tex = *t.tex;
    // Column and row come from the exact-texel bases at the top-left pixel and stay fixed for the
    // whole rectangle.
    const uint32_t column = t.directColumn(t.tuBase + 256 * left);
    uint32_t texRow = t.directRow(t.tvBase + 256 * top);
    const uint32_t alphaFill = tex.hasAlpha() ? 0u : 0xFF000000u;
    const int32_t n = int32_t(right - left + 1);
    // When the span runs past the texture's right edge, each row is written in pieces instead of
    // as one block.
    const bool wraps = int64_t(n) > int64_t(tex.width - column);
    const size_t targetWidth = t.s->target->width;
    uint32_t* dst = t.s->target->row(uint32_t(top)) + left;
    for (int64_t py = top; py <= bottom;) {
        // Rows stop at the texture's bottom edge; with height 32, texRow 30 and 10 rows, that is 2
        // rows and then 8 rows from texel row 0.
        const int32_t rows = int32_t(std::min<int64_t>(bottom - py + 1, tex.height - texRow));
        if (!wraps) {
            t.write(t.context, tex.row(texRow) + column, tex.width, alphaFill, dst, targetWidth, n, rows);
        } else {
            for (int32_t k = 0; k < rows; ++k) {
                const uint32_t* texels = tex.row(texRow + uint32_t(k));
                uint32_t* to = dst + size_t(k) * targetWidth;
                uint32_t x = column;
                for (int32_t i = 0; i < n;) {
                    const int32_t run = std::min<int32_t>(n - i, int32_t(tex.width - x));
                    writeSpan(t, texels + x, alphaFill, to + i, run);
                    i += run;
                    x = 0;
                }
            }
        }
        py += rows;
        dst += size_t(rows) * targetWidth;
        // Wraps the texel row to 0 once the bottom edge is reached.
        texRow = texRow + uint32_t(rows) == tex.height ? 0 : texRow + uint32_t(rows);
    }
    directSpans_ += uint64_t(bottom - top + 1);
}

// The general path's formulas with what does not change along a row or a column taken out: with
// u constant down a column and v constant along a row, texel u = roundToInt(rowU + dx * px) is
// the same in every row (rowU = c + 0 * py is c) and texel v the same in every column. Point
// sampling reads texel column `texelColumns_[i]`; bilinear sampling takes texel positions from
// texelColumns_ (made by rowColumns, kMin and count its range).
void Rasterizer::drawScaledRectangle(const Triangle& t, int64_t kMin, int64_t count, int64_t left, int64_t right,
                                     int64_t top, int64_t bottom) {
    const PixelImage& tex = *t.tex;
    const int32_t n = int32_t(right - left + 1);
    // For point sampling, u depends only on the column, so the texel column of each pixel is
    // worked out once from the top row. For bilinear sampling, the columns must already be
    // prepared.
    if (!t.linear) {
        if (texelColumns_.size() < size_t(n)) {
            texelColumns_.resize(size_t(n));
        }
        const double rowU = t.pu.c + t.pu.dy * double(top);
        for (int32_t i = 0; i < n; ++i) {
            const int64_t tu = roundToInt(rowU + t.pu.dx * double(left + i));
            // Adding 128 and shifting down by 8 rounds a 1/256 position to the nearest whole texel
            // index; the arithmetic shift floors negative values before wrapIndex wraps them.
            texelColumns_[size_t(i)] = int32_t(wrapIndex((tu + 128) >> 8, tex.width));
        }
    }
    const int32_t* columns = texelColumns_.data();
    const auto rowV = [&](int64_t py) { return t.pv.c + t.pv.dy * double(py) + t.pv.dx * double(left); };
    // Rows of the same texel position (point sampling: the same texel row) are the same pixels.
    const auto rowKey = [&](int64_t py) {
        const int64_t tv = roundToInt(rowV(py));
        return t.linear ? tv : int64_t(wrapIndex((tv + 128) >> 8, tex.height));
    };
    const uint32_t alphaFill = tex.hasAlpha() ? 0u : 0xFF000000u;
    const size_t targetWidth = t.s->target->width;
    const bool wide = writer_ != SpanWriter::Plain;
    uint32_t* src = spanBuffer(size_t(n));
    // Enlarged down the columns, a texel row is read by several pixel rows: it is weighed across
    // once for all of them.
    const bool enlarged = t.linear && std::fabs(t.pv.dy) < 256.0;
    if (enlarged) {
        weighed_.start(tex, kMin, count, columns, n, wide);
    }
    int64_t key = rowKey(top);
    for (int64_t py = top; py <= bottom;) {
        int64_t last = py;
        int64_t next = 0;
        // Extends the band over following rows with the same key. `next` keeps the first differing
        // key for the next band and is read only while rows remain.
        while (last < bottom && (next = rowKey(last + 1)) == key) {
            ++last;
        }
        if (enlarged) {
            weighed_.sample(key, src);
        } else if (t.linear) {
            sampleRowAt(tex, rowV(py), kMin, count, columns, n, wide, columns_, src);
        } else {
            const uint32_t* texels = tex.row(uint32_t(key));
            for (int32_t i = 0; i < n; ++i) {
                src[i] = texels[columns[i]] | alphaFill;
            }
        }
        combineSpan(t, src, n);
        const int32_t rows = int32_t(last - py + 1);
        // One write fills every row of the band from the same source row (source stride 0).
        t.write(t.context, src, 0, 0, t.s->target->row(uint32_t(py)) + left, targetWidth, n, rows);
        directSpans_ += uint64_t(rows);
        py = last + 1;
        key = next;
    }
}

void Rasterizer::drawRows(Triangle& t) {
    int64_t left, right;
    for (int64_t py = t.yMin; py <= t.yMax; ++py) {
        // span() walks its edges forward only, so rows must be asked for in increasing order.
        if (t.span(py, left, right)) {
            drawSpan(t, py, left, right);
        }
    }
}

void Rasterizer::drawTriangle(const PipelineState& s, const RasterVertex& a, const RasterVertex& b,
                              const RasterVertex& c) {
    // Written first, held rectangles keep their place before this triangle.
    flushHeld();
    Triangle t;
    if (setUp(s, a, b, c, t)) {
        drawRows(t);
    }
}

void Rasterizer::drawQuad(const PipelineState& s, const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                          const RasterVertex& d) {
    flushHeld();
    // The cheapest path is tried first: an axis-aligned rectangle, then a scaled rectangle, then
    // two triangles.
    if (!drawRectangleQuad(s, a, b, c, d) && !drawScaledRectangleQuad(s, a, b, c, d)) {
        drawQuadTriangles(s, a, b, c, d);
    }
}

void Rasterizer::drawStripPair(const PipelineState& s, const RasterVertex& a, const RasterVertex& b,
                               const RasterVertex& c, const RasterVertex& d) {
    flushHeld();
    // The two triangles are (a, b, c) and (c, b, d), with the quad's corners listed to match.
    const RasterVertex* corners[4] = {&b, &a, &c, &d};
    const RasterVertex* first[3] = {&a, &b, &c};
    const RasterVertex* second[3] = {&c, &b, &d};
    if (!drawScaledRectangleTriangles(s, corners, first, second)) {
        drawTriangle(s, a, b, c);
        drawTriangle(s, c, b, d);
    }
}

void Rasterizer::drawQuadTriangles(const PipelineState& s, const RasterVertex& a, const RasterVertex& b,
                                   const RasterVertex& c, const RasterVertex& d) {
    Triangle first, second;
    const bool hasFirst = setUp(s, a, b, c, first);
    const bool hasSecond = setUp(s, a, c, d, second);
    // Spans are merged only when both triangles exist, the direct path is on, and both shade by
    // the same formulas; otherwise each triangle is drawn whole.
    if (!hasFirst || !hasSecond || !directEnabled_ || !first.sameShading(second)) {
        if (hasFirst) {
            drawRows(first);
        }
        if (hasSecond) {
            drawRows(second);
        }
        return;
    }
    // Row by row, the first triangle's span before the second's: pixels of different rows do not
    // interact, so this is the order of drawing one triangle after the other. Two spans that meet
    // and map to the same texels in the same way are one span.
    int64_t l1, r1, l2, r2;
    for (int64_t py = std::min(first.yMin, second.yMin); py <= std::max(first.yMax, second.yMax); ++py) {
        const bool in1 = first.span(py, l1, r1);
        const bool in2 = second.span(py, l2, r2);
        // The two spans touch with either one on the left.
        if (in1 && in2 && (r1 + 1 == l2 || r2 + 1 == l1)) {
            // Untextured triangles with equal constant colours join without any further check.
            bool joined = first.tex == nullptr;
            if (!joined) {
                int64_t tu1, tv1, tu2, tv2;
                first.texelAt(py, l1, tu1, tv1);
                second.texelAt(py, l2, tu2, tv2);
                joined =
                    first.directAt(tu1, tv1) && second.directAt(tu2, tv2) && tv1 == tv2 && tu2 - tu1 == (l2 - l1) * 256;
            }
            if (joined) {
                drawSpan(first, py, std::min(l1, l2), std::max(r1, r2));
                continue;
            }
        }
        if (in1) {
            drawSpan(first, py, l1, r1);
        }
        if (in2) {
            drawSpan(second, py, l2, r2);
        }
    }
}

void Rasterizer::drawQuadHeld(const PipelineState& s, const RasterVertex& a, const RasterVertex& b,
                              const RasterVertex& c, const RasterVertex& d) {
    const RasterVertex* corners[4] = {&a, &b, &c, &d};
    // The repeat test comes first, because it needs no set-up at all.
    if (holdRepeat(s, corners)) {
        return;
    }
    int64_t X[4], Y[4];
    Triangle made;
    const Triangle* t = rectangleShading(s, a, b, c, d, X, Y, made);
    // A null result means this path cannot draw the quad as a rectangle. The run is flushed,
    // because what follows draws at once.
    if (t == nullptr) {
        flushHeld();
        if (!drawScaledRectangleQuad(s, a, b, c, d)) {
            drawQuadTriangles(s, a, b, c, d);
        }
        return;
    }
    int64_t left, right, top, bottom;
    // A false result means nothing is covered after clipping; nothing is drawn and the run stays
    // held.
    if (!rectangleArea(s.clip, X, Y, left, right, top, bottom)) {
        return;
    }
    if (!holdRectangle(*t, corners, X, Y, left, right, top, bottom)) {
        // The rectangle cannot be held, so the run goes out first to keep the draw order.
        flushHeld();
        drawRectangle(*t, left, right, top, bottom);
    }
}

bool Rasterizer::holdRectangle(const Triangle& t, const RasterVertex* const* corners, const int64_t* X,
                               const int64_t* Y, int64_t left, int64_t right, int64_t top, int64_t bottom) {
    // Only rectangles that copy texels unchanged, and whose writer can take a batch, are held.
    if (t.path != SpanPath::Direct || !t.identityCombine || t.writeRects == nullptr) {
        return false;
    }
    const PixelImage& tex = *t.tex;
    const uint32_t column = t.directColumn(t.tuBase + 256 * left);
    const uint32_t texRow = t.directRow(t.tvBase + 256 * top);
    const int64_t n = right - left + 1;
    const int64_t rows = bottom - top + 1;
    if (n > int64_t(tex.width - column) || rows > int64_t(tex.height - texRow)) {
        return false;  // the texels wrap: drawn at once, row by row
    }
    HeldRun& run = *held_;
    const uint32_t srcOr = tex.hasAlpha() ? 0u : 0xFF000000u;
    const size_t dstStride = t.s->target->width;
    // A run holds a single writer, context, alpha fill and pair of strides; any difference writes
    // the run out first.
    if (!run.rects.empty() && (run.write != t.writeRects || !(run.context == t.context) || run.srcOr != srcOr ||
                               run.srcStride != tex.width || run.dstStride != dstStride)) {
        flushHeld();
    }
    const uint64_t version = t.s->version;
    if (run.rects.empty()) {
        run.write = t.writeRects;
        run.context = t.context;
        run.srcOr = srcOr;
        run.srcStride = tex.width;
        run.dstStride = dstStride;
        run.version = version;
    } else if (run.version != version) {
        // Version 0 marks a run whose rectangles came from different states, and holdRepeat then
        // refuses to add to it.
        run.version = 0;
    }
    const Raster::SpanRect rect{tex.row(texRow) + column, t.s->target->row(uint32_t(top)) + left, int32_t(n),
                                int32_t(rows)};
    HeldRun::Anchor& k = run.anchor;
    // The anchor is dropped first and set again only if this rectangle qualifies, so it always
    // describes the last rectangle held.
    k.valid = false;
    int64_t wholeLeft, wholeRight, wholeTop, wholeBottom;
    const IntRect unclipped{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    // The unclipped area tells whether the clip cut the rectangle; only an uncut rectangle can be
    // moved and reused.
    rectangleArea(unclipped, X, Y, wholeLeft, wholeRight, wholeTop, wholeBottom);
    const uint32_t color = corners[0]->color;
    // The rectangle qualifies only if its state has a version, the clip left it whole, and its
    // four corners share one colour.
    if (version != 0 && wholeLeft == left && wholeRight == right && wholeTop == top && wholeBottom == bottom &&
        corners[1]->color == color && corners[2]->color == color && corners[3]->color == color) {
        k.version = version;
        k.color = color;
        for (int i = 0; i < 4; ++i) {
            k.u[i] = std::bit_cast<uint64_t>(corners[i]->u);
            k.v[i] = std::bit_cast<uint64_t>(corners[i]->v);
        }
        k.write = run.write;
        k.context = run.context;
        k.srcOr = run.srcOr;
        k.srcStride = run.srcStride;
        k.dstStride = run.dstStride;
        k.X0 = X[0];
        k.Y0 = Y[0];
        for (int i = 0; i < 3; ++i) {
            k.dX[i] = X[i + 1] - X[0];
            k.dY[i] = Y[i + 1] - Y[0];
        }
        k.left = left;
        k.right = right;
        k.top = top;
        k.bottom = bottom;
        k.rect = rect;
        k.valid = true;
    }
    // append may write out the run once it is full.
    append(rect);
    return true;
}

void Rasterizer::append(const Raster::SpanRect& rect) {
    HeldRun& run = *held_;
    run.rects.push_back(rect);
    directSpans_ += uint64_t(rect.rows);
    if (run.rects.size() >= HeldRun::kMaxRects) {
        flushHeld();
    }
}

bool Rasterizer::holdRepeat(const PipelineState& s, const RasterVertex* const* corners) {
    HeldRun& run = *held_;
    const HeldRun::Anchor& k = run.anchor;
    // A repeat needs a valid anchor from this exact state version and a run that is empty or holds
    // only that version.
    if (!k.valid || s.version == 0 || s.version != k.version || (!run.rects.empty() && run.version != s.version)) {
        return false;
    }
    int64_t X[4], Y[4];
    for (int i = 0; i < 4; ++i) {
        const RasterVertex& v = *corners[i];
        // The comparisons are false for NaN too.
        if (v.color != k.color || std::bit_cast<uint64_t>(v.u) != k.u[i] || std::bit_cast<uint64_t>(v.v) != k.v[i] ||
            !(std::fabs(v.x) <= kCoordinateLimit) || !(std::fabs(v.y) <= kCoordinateLimit)) {
            return false;
        }
        // Corners are snapped to 1/256 pixel, as the anchor's corners were.
        X[i] = roundToInt(v.x * 256.0);
        Y[i] = roundToInt(v.y * 256.0);
    }
    const int64_t shiftX = X[0] - k.X0, shiftY = Y[0] - k.Y0;
    // Only whole-pixel moves qualify: a shift of 512 is 2 pixels, while 384 is refused.
    if ((shiftX & 255) != 0 || (shiftY & 255) != 0) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (X[i + 1] - X[0] != k.dX[i] || Y[i + 1] - Y[0] != k.dY[i]) {
            return false;
        }
    }
    // The division is exact, because both shifts are multiples of 256.
    const int64_t dx = shiftX / 256, dy = shiftY / 256;
    const IntRect& clip = s.clip;
    // The moved rectangle must lie wholly within the clip (right and bottom exclusive); a cut
    // rectangle would need its texels worked out again.
    if (k.left + dx < clip.left || k.right + dx >= clip.right || k.top + dy < clip.top ||
        k.bottom + dy >= clip.bottom) {
        return false;
    }
    // An empty run takes the anchor's key, so the appended rectangle matches what the run is
    // written with.
    if (run.rects.empty()) {
        run.write = k.write;
        run.context = k.context;
        run.srcOr = k.srcOr;
        run.srcStride = k.srcStride;
        run.dstStride = k.dstStride;
        run.version = k.version;
    }
    // The same texels are written to a target moved by dy rows and dx columns.
    append(Raster::SpanRect{k.rect.src, k.rect.dst + dy * int64_t(k.dstStride) + dx, k.rect.n, k.rect.rows});
    return true;
}

void Rasterizer::flushHeld() {
    HeldRun& run = *held_;
    if (!run.rects.empty()) {
        // The whole run goes out in one call, and is then emptied so later draws start a new run.
        run.write(run.context, run.rects.data(), run.rects.size(), run.srcStride, run.srcOr, run.dstStride);
        run.rects.clear();
    }
}

bool Rasterizer::holding() const { return !held_->rects.empty(); }

}  // namespace Platform::Gpu
