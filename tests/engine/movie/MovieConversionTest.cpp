/*
 * Checks the movie helpers against fixed cases: YUV-to-ARGB conversion through the shared table
 * singleton, interleaving float planes into 16-bit PCM, and the pacing choice of whether to show a
 * frame and how long to wait. The conversion tests compare convert() with pixel(), so pixel() is
 * the reference, and the first test pins its values down.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/movie/MoviePacing.h"
#include "engine/movie/PcmConversion.h"
#include "engine/movie/YuvToRgbTables.h"

namespace {

using Theora::YuvToRgbTables;

TEST(YuvToRgbTablesTest, PixelsFollowTheFixedPointTablesWithFlooringShifts) {
    const YuvToRgbTables& tables = YuvToRgbTables::instance();
    struct Case {
        uint8_t y, u, v;
        uint32_t argb;
    };
    // (0,0,0): luma -19, red -223, green -19+50+104 (floored chroma terms), blue -277.
    for (const Case& c : {Case{16, 128, 128, 0xFF000000u}, Case{235, 128, 128, 0xFFFEFEFEu}, Case{0, 0, 0, 0xFF008700u},
                          Case{255, 255, 255, 0xFFFF7DFFu}}) {
        EXPECT_EQ(tables.pixel(c.y, c.u, c.v), c.argb) << int(c.y) << "," << int(c.u) << "," << int(c.v);
    }
    // clamp saturates to 0..255 and leaves values already in range as they are, as 254 shows.
    EXPECT_EQ(tables.clamp(-384), 0);
    EXPECT_EQ(tables.clamp(254), 254);
    EXPECT_EQ(tables.clamp(639), 255);
}

TEST(YuvToRgbTablesTest, ConvertTakesThePictureAtItsOffsetWithHalvedChroma) {
    const YuvToRgbTables& tables = YuvToRgbTables::instance();
    // 8 x 4 luma (stride 10), 4 x 2 chroma (stride 6); the picture is 3 x 2 at (1, 1).
    std::vector<uint8_t> y(10 * 4), u(6 * 2), v(6 * 2);
    for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<uint8_t>(20 + 5 * i);
    for (size_t i = 0; i < u.size(); ++i) {
        u[i] = static_cast<uint8_t>(60 + 13 * i);
        v[i] = static_cast<uint8_t>(200 - 11 * i);
    }
    // Only the two strides are given, so the chroma shifts take their defaults; the expected
    // chroma index below divides both coordinates by 2.
    Theora::YuvPlanes planes{y.data(), u.data(), v.data(), 10, 6};
    std::vector<uint32_t> out(4 * 2, 0);
    // The output stride is 4 but the width is 3, so each row's fourth pixel must stay 0.
    tables.convert(planes, 1, 1, 3, 2, out.data(), 4);
    for (uint32_t row = 0; row < 2; ++row) {
        for (uint32_t column = 0; column < 3; ++column) {
            const uint32_t lx = 1 + column, ly = 1 + row;
            // For example, column 2 of row 1 reads luma (3, 2) and chroma index 1 * 6 + 3 / 2 = 7.
            const size_t chroma = (ly / 2) * 6 + lx / 2;
            EXPECT_EQ(out[row * 4 + column], tables.pixel(y[ly * 10 + lx], u[chroma], v[chroma]))
                << column << "," << row;
        }
        EXPECT_EQ(out[row * 4 + 3], 0u);  // past the picture's row: untouched
    }
}

TEST(YuvToRgbTablesTest, WidePicturesGiveEachPixelsTableValueForEveryChromaLayoutAndOffset) {
    const YuvToRgbTables& tables = YuvToRgbTables::instance();
    // 45 x 6 luma; the values sweep 0..255 in all three planes, so every clamp is reached.
    constexpr int32_t kStride = 45, kRows = 6;
    std::vector<uint8_t> y(kStride * kRows), u(kStride * kRows), v(kStride * kRows);
    for (size_t i = 0; i < y.size(); ++i) {
        // The products wrap modulo 256, so neighbouring pixels jump across the whole range and
        // reach both ends of every clamp.
        y[i] = static_cast<uint8_t>(i * 37);
        u[i] = static_cast<uint8_t>(i * 101 + 7);
        v[i] = static_cast<uint8_t>(255 - i * 59);
    }
    struct Layout {
        uint32_t shiftX, shiftY, offsetX, offsetY, width, height;
    };
    // The shifts cover halved chroma in both directions, halved only across, and full chroma; odd
    // offsets and widths test pixels that share a chroma sample with a neighbour outside the
    // picture.
    for (const Layout& l : {Layout{1, 1, 0, 0, 45, 6}, Layout{1, 1, 2, 1, 40, 5}, Layout{1, 1, 3, 0, 35, 4},
                            Layout{1, 0, 4, 2, 41, 3}, Layout{0, 0, 1, 1, 44, 5}, Layout{0, 0, 0, 0, 7, 2}}) {
        Theora::YuvPlanes planes{y.data(), u.data(), v.data(), kStride, kStride, l.shiftX, l.shiftY};
        // Three spare pixels per row show that convert writes exactly width pixels.
        const uint32_t rowPixels = l.width + 3;
        std::vector<uint32_t> out(rowPixels * l.height, 0);
        tables.convert(planes, l.offsetX, l.offsetY, l.width, l.height, out.data(), rowPixels);
        for (uint32_t row = 0; row < l.height; ++row) {
            for (uint32_t column = 0; column < l.width; ++column) {
                const uint32_t lx = l.offsetX + column, ly = l.offsetY + row;
                const size_t chroma = (ly >> l.shiftY) * kStride + (lx >> l.shiftX);
                ASSERT_EQ(out[row * rowPixels + column], tables.pixel(y[ly * kStride + lx], u[chroma], v[chroma]))
                    << "shifts " << l.shiftX << "," << l.shiftY << " offset " << l.offsetX << ": " << column << ","
                    << row;
            }
            EXPECT_EQ(out[row * rowPixels + l.width], 0u);  // past the picture's row: untouched
        }
    }
}

TEST(PcmConversionTest, ScalesTruncatesAndClamps) {
    struct Case {
        float in;
        int16_t out;
    };
    // Samples are scaled by 32767 and truncated toward zero, so 0.5 gives 16383. After scaling
    // they are clamped to the int16 range, so -2.5 reaches -32768 while -1.0 gives only -32767.
    for (const Case& c : {Case{1.0f, 32767}, Case{-1.0f, -32767}, Case{2.5f, 32767}, Case{-2.5f, -32768},
                          Case{0.5f, 16383}, Case{-0.5f, -16383}, Case{0.0f, 0}}) {
        const float* planes[1] = {&c.in};
        // 99 shows the sample really is overwritten, even when the result is 0.
        int16_t out = 99;
        uint32_t written = 0;
        EXPECT_EQ(Theora::convertToPcm16(planes, 1, 1, &out, 1, written), 1u);
        EXPECT_EQ(written, 1u);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(PcmConversionTest, InterleavesAndCountsOnlyWholeFramesWhenTheBufferFills) {
    const float left[3] = {0.1f, 0.2f, 0.3f};
    const float right[3] = {-0.1f, -0.2f, -0.3f};
    const float* planes[2] = {left, right};
    struct Case {
        uint32_t capacity, frames, samples;
    };
    // A capacity of 5 takes both channels of two frames plus the left sample of the third, so 5
    // samples are written but only 2 frames are counted. A capacity of 8 stops at the 3 frames
    // there are.
    for (const Case& c : {Case{6, 3, 6}, Case{8, 3, 6}, Case{5, 2, 5}, Case{4, 2, 4}}) {
        std::vector<int16_t> out(c.capacity, 0);
        uint32_t written = 0;
        EXPECT_EQ(Theora::convertToPcm16(planes, 2, 3, out.data(), c.capacity, written), c.frames) << c.capacity;
        EXPECT_EQ(written, c.samples);
        // Index 1 is the right channel of frame 0 and index 2 the left channel of frame 1, which
        // proves the samples are interleaved.
        EXPECT_EQ(out[1], static_cast<int16_t>(-0.1f * 32767.0f));
        EXPECT_EQ(out[2], static_cast<int16_t>(0.2f * 32767.0f));
    }
}

TEST(MoviePacingTest, ShowsDueFramesAndOneLateFrameEveryQuarterSecond) {
    struct Case {
        double frameTime, now, lastShown;
        bool show;
        uint32_t waitMs;
    };
    // A frame ahead of now is shown after a wait of its distance truncated to milliseconds: 0.0416
    // - 0.02 s gives 21. A frame at or behind now is shown only if 0.25 s have passed since the
    // last one shown, with no wait.
    for (const Case& c :
         {Case{0.04, 0.0, 0.0, true, 40}, Case{1.0, 2.0, 1.9, false, 0}, Case{1.0, 2.0, 1.75, true, 0},
          Case{1.0, 1.0, 0.9, false, 0}, Case{2.5, 1.0, 0.9, true, 1500}, Case{0.0416, 0.02, 0.0, true, 21}}) {
        EXPECT_EQ(Theora::shouldShowFrame(c.frameTime, c.now, c.lastShown), c.show) << c.frameTime << "@" << c.now;
        EXPECT_EQ(Theora::frameWaitMs(c.frameTime, c.now), c.waitMs) << c.frameTime << "@" << c.now;
    }
}

}  // namespace
