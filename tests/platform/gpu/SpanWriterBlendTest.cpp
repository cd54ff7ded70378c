#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "platform/gpu/SpanWriter.h"

namespace Platform::Gpu::Raster {
namespace {

// Every source channel, target channel and alpha through each wide writer's OVER and additive
// blends, against the plain writer's per-pixel formulas, on a target with alpha (whose alpha
// channel is blended too) and one without. Pixel k of a row pairs source byte k % 256 with target
// byte k / 256 (and their complements and a mix in the other channels); its alpha steps by 7 from
// pixel to pixel (so each pixel of a block has its own), and by 1 from row to row, so that the 256
// rows give every pair every alpha.
class SpanBlendTest : public ::testing::TestWithParam<SpanWriter> {};

TEST_P(SpanBlendTest, EveryByteAndAlphaBlendsAsThePlainFormula) {
    const SpanWriter writer = GetParam();
    if (processorSpanWriter() < writer) {
        GTEST_SKIP() << "this processor cannot run the " << spanWriterName(writer) << " span writer";
    }
    constexpr int32_t kRow = 256 * 256;
    std::vector<uint32_t> source(kRow), target(kRow), expected(kRow), got(kRow);
    for (uint32_t k = 0; k < uint32_t(kRow); ++k) {
        const uint32_t d = k >> 8;
        target[k] = d << 24 | (d ^ 0xA5u) << 16 | d << 8 | (255 - d);
    }
    for (const BlendKind kind : {BlendKind::Over, BlendKind::Additive}) {
        for (const uint32_t keepMask : {0u, 0xFF000000u}) {
            SpanContext c;
            c.keepMask = keepMask;
            c.srcBlend = kBlendSrcAlpha;
            c.destBlend = kind == BlendKind::Over ? kBlendInvSrcAlpha : kBlendOne;
            for (uint32_t row = 0; row < 256; ++row) {
                for (uint32_t k = 0; k < uint32_t(kRow); ++k) {
                    const uint32_t s = k & 255, a = (row + 7 * k) & 255;
                    source[k] = a << 24 | s << 16 | (255 - s) << 8 | (s ^ 0x5Au);
                }
                expected = target;
                got = target;
                chooseSpanWrite(kind, TestKind::None, SpanWriter::Plain)(c, source.data(), kRow, 0, expected.data(),
                                                                         kRow, kRow, 1);
                chooseSpanWrite(kind, TestKind::None, writer)(c, source.data(), kRow, 0, got.data(), kRow, kRow, 1);
                for (size_t i = 0; i < got.size(); ++i) {
                    ASSERT_EQ(expected[i], got[i]) << "blend " << int(kind) << ", keep mask " << std::hex << keepMask
                                                   << ", source " << source[i] << ", target " << target[i];
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, SpanBlendTest, ::testing::Values(SpanWriter::Avx2, SpanWriter::Avx512),
                         [](const ::testing::TestParamInfo<SpanWriter>& info) {
                             return std::string(spanWriterName(info.param));
                         });

}  // namespace
}  // namespace Platform::Gpu::Raster
