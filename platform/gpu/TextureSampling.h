#pragma once
// Texture sampling and the stage-0 combiner of the rasterizer, on texel positions in 1/256 texel
// (see Rasterizer.h for the rounding rules).
#include <cstdint>
#include <vector>

#include "platform/gpu/PixelImage.h"

namespace Platform::Gpu::Raster {

uint32_t samplePoint(const PixelImage& t, int64_t tu, int64_t tv);
uint32_t sampleLinear(const PixelImage& t, int64_t tu, int64_t tv);

// Bilinear samples of the n pixels from `left` on of a span whose texel row is the same for every
// pixel (texel u = rowU + dx * x, texel v = rowV), with the same results as sampleLinear. The
// texel columns in range are blended once into `columns`. False (nothing written) when the
// positions are out of the range it handles or the texture is reduced too much to gain.
bool sampleRow(const PixelImage& tex, double rowU, double rowV, double dx, int64_t left, int32_t n, bool wide,
               std::vector<uint32_t>& columns, uint32_t* out);

// The texel columns a run of n pixels from `left` reads, for spans whose texel u = rowU + dx * x
// is the same in every row: the first column (kMin), how many (count), and for each pixel its
// texel position less 256 * kMin (the column offset times 256 plus the 8-bit fraction). False
// when the positions are out of the range sampleRowAt handles or the texture is reduced too much
// to gain.
bool rowColumns(double rowU, double dx, int64_t left, int32_t n, int64_t& kMin, int64_t& count,
                std::vector<int32_t>& offsets);
// Bilinear samples of such a run in the texel row of texel v = rowV (|rowV| < 2^30 - 1), with
// the same results as sampleLinear: the columns blended once for the row, then weighed per pixel.
void sampleRowAt(const PixelImage& tex, double rowV, int64_t kMin, int64_t count, const int32_t* offsets, int32_t n,
                 bool wide, std::vector<uint32_t>& columns, uint32_t* out);

// Bilinear samples of an enlarged rectangle's rows, whose texel columns are the same in every row
// (see rowColumns), the two passes taken the other way round: each texel row is weighed across
// once, however many pixel rows read it (per pixel and channel c0 * (256 - fx) + c1 * fx, at most
// 65280, in four 16-bit words), and each pixel row then blends the two weighed rows it falls
// between with its row weight. The sums are sampleLinear's integers taken in another order, so
// the samples are the same.
class WeighedRows {
public:
    // A new rectangle: nothing weighed before is kept. `offsets` stays the caller's.
    void start(const PixelImage& tex, int64_t kMin, int64_t count, const int32_t* offsets, int32_t n, bool wide);
    // The n samples of the pixel row at texel v = tv (1/256 texel).
    void sample(int64_t tv, uint32_t* out);

private:
    struct Slot {
        int64_t row = -1;
        uint64_t used = 0;
        std::vector<uint16_t> words;
    };
    // Texel row y weighed, kept in the slot least recently used.
    const uint16_t* weighed(uint32_t y);

    const PixelImage* tex_ = nullptr;
    int64_t kMin_ = 0;
    int64_t count_ = 0;
    const int32_t* offsets_ = nullptr;
    int32_t n_ = 0;
    bool wide_ = false;
    uint64_t clock_ = 0;
    Slot slots_[2];
    std::vector<uint32_t> texels_;  // the row's columns kMin .. kMin + count - 1, wrapped
};

// Whether a stage table (4 x 256 words, see Rasterizer::combineTable) multiplies each channel by a
// constant: channel k of x gives div255(x * m_k) for every x; the multipliers m_k, one a byte,
// go to `multipliers`.
bool tableModulates(const uint32_t* table, uint32_t& multipliers);
// out[i] = each channel of (in[i] | srcOr) times its multiplier, as div255 rounds it.
void modulateTexels(const uint32_t* in, uint32_t srcOr, uint32_t multipliers, int32_t n, bool wide, uint32_t* out);

}  // namespace Platform::Gpu::Raster
