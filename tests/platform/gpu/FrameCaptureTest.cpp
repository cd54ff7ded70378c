/*
 * Tests FrameCapture, which writes frames chosen by sequence number as PNG files into a folder,
 * and FrameCaptureWriter, which takes frames shared with a FramePool and finishes writing them
 * before it is destroyed. makeFrame builds 2×1 frames with known pixels, so each written file can
 * be read back with stb_image and compared byte by byte. The last test shows the frames and folder
 * being chosen from ORVEX_CAPTURE_FRAMES and ORVEX_CAPTURE_DIR.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stb_image.h>

#include "platform/gpu/FrameCapture.h"
#include "platform/gpu/FrameCaptureWriter.h"
#include "platform/gpu/FramePool.h"
#include "platform/kernel/NativeFile.h"

namespace {

using namespace Platform::Gpu;

// Pixels are ARGB, so 0xFF112233 should be written as RGB 11 22 33 and 0xFFA0B0C0 as A0 B0 C0.
Frame makeFrame(uint64_t sequence) {
    Frame frame;
    frame.width = 2;
    frame.height = 1;
    frame.pixels = {0xFF112233u, 0xFFA0B0C0u};
    frame.sequence = sequence;
    return frame;
}

TEST(FrameCapture, WritesOnlyTheAskedFramesWithTheirColours) {
    const std::string directory = Platform::Kernel::makeTemporaryDirectory("capture");
    ASSERT_FALSE(directory.empty());
    const FrameCapture capture({2}, directory);
    // Offering a frame that was not asked for still returns true; it only writes nothing.
    EXPECT_TRUE(capture.offer(makeFrame(1)));
    EXPECT_TRUE(capture.offer(makeFrame(2)));
    EXPECT_TRUE(std::filesystem::exists(capture.pathFor(2)));
    EXPECT_FALSE(std::filesystem::exists(capture.pathFor(1)));

    int width = 0, height = 0, channels = 0;
    // Loading with 3 channels drops alpha, giving the six bytes compared below.
    unsigned char* pixels = stbi_load(capture.pathFor(2).c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    const unsigned char expected[] = {0x11, 0x22, 0x33, 0xA0, 0xB0, 0xC0};
    EXPECT_EQ(std::string(pixels, pixels + 6), std::string(expected, expected + 6));
    stbi_image_free(pixels);
    // The file is removed first because std::filesystem::remove fails on a non-empty directory.
    std::remove(capture.pathFor(2).c_str());
    std::filesystem::remove(directory);
}

// A folder that does not exist yet is made, parents included; one that cannot be made is
// reported and nothing is written.
TEST(FrameCapture, MakesTheFolderOrSaysWhyItCannot) {
    const std::string root = Platform::Kernel::makeTemporaryDirectory("capture");
    ASSERT_FALSE(root.empty());
    // Neither "new" nor "deeper" exists yet; offering the frame must create both.
    const FrameCapture nested({1}, root + "/new/deeper");
    EXPECT_TRUE(nested.offer(makeFrame(1)));
    EXPECT_TRUE(std::filesystem::exists(nested.pathFor(1)));

    // A plain file named "file" means no folder can be made beneath it.
    std::fclose(std::fopen((root + "/file").c_str(), "w"));
    const FrameCapture impossible({1}, root + "/file/below");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(impossible.offer(makeFrame(1)));
    EXPECT_NE(
        ::testing::internal::GetCapturedStderr().find("Could not make the capture folder " + root + "/file/below"),
        std::string::npos);
    std::filesystem::remove_all(root);
}

// The last frame goes to "last.png" only when it was asked for.
TEST(FrameCapture, WritesTheLastFrameWhenAskedFor) {
    const std::string directory = Platform::Kernel::makeTemporaryDirectory("capture");
    ASSERT_FALSE(directory.empty());
    // Without the third constructor argument offerLast succeeds but writes nothing.
    EXPECT_TRUE(FrameCapture({}, directory).offerLast(makeFrame(7)));
    EXPECT_FALSE(std::filesystem::exists(directory + "/last.png"));
    EXPECT_TRUE(FrameCapture({}, directory, true).offerLast(makeFrame(7)));
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load((directory + "/last.png").c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 2);
    // Byte 3 is the red channel of the second pixel, 0xA0.
    EXPECT_EQ(pixels[3], 0xA0);
    stbi_image_free(pixels);
    std::filesystem::remove_all(directory);
}

// The writer keeps the frames it is offered, so that their pool hands out other frames to fill
// meanwhile, and has written every asked one, the last included, once it is gone.
TEST(FrameCaptureWriter, WritesEveryAskedFrameBeforeItEndsAndHoldsThemTillThen) {
    const std::string directory = Platform::Kernel::makeTemporaryDirectory("capture");
    ASSERT_FALSE(directory.empty());
    FramePool pool;
    const Frame* asked = nullptr;
    {
        // Frames 2 and 3 and the last frame are asked for; frame 1 is not.
        FrameCaptureWriter writer(FrameCapture({2, 3}, directory, true));
        for (uint64_t sequence = 1; sequence <= 3; ++sequence) {
            std::shared_ptr<Frame> frame = pool.acquire(2, 1);
            *frame = makeFrame(sequence);
            if (sequence == 2) {
                // Frame 2's address is kept to check whether the pool later hands that same object
                // out again.
                asked = frame.get();
            }
            writer.offer(frame);
            if (sequence == 3) {
                writer.offerLast(frame);
            }
        }
        // Frame 2 is either still held, or written and given back: never refilled while held.
        std::shared_ptr<Frame> next = pool.acquire(2, 1);
        if (next.get() == asked) {
            EXPECT_TRUE(std::filesystem::exists(writer.capture().pathFor(2)));
        }
    }
    // A capture with no frames is used only to build the expected file names.
    const FrameCapture capture({}, directory);
    EXPECT_FALSE(std::filesystem::exists(capture.pathFor(1)));
    for (const std::string& path : {capture.pathFor(2), capture.pathFor(3), directory + "/last.png"}) {
        int width = 0, height = 0, channels = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
        ASSERT_NE(pixels, nullptr) << path;
        EXPECT_EQ(pixels[3], 0xA0) << path;
        stbi_image_free(pixels);
        // No ".part" file may remain beside any written image.
        EXPECT_FALSE(std::filesystem::exists(path + ".part")) << path;
    }
    std::filesystem::remove_all(directory);
}

TEST(FrameCapture, TheEnvironmentChoosesFramesAndFolder) {
    ::setenv("ORVEX_CAPTURE_FRAMES", "3,x,0,10", 1);
    ::setenv("ORVEX_CAPTURE_DIR", "/nowhere", 1);
    const FrameCapture capture = FrameCapture::fromEnvironment();
    EXPECT_TRUE(capture.wants(3));
    EXPECT_TRUE(capture.wants(10));
    EXPECT_FALSE(capture.wants(0));
    // Without a "last" token the last frame is not wanted.
    EXPECT_FALSE(capture.wantsLast());
    ::setenv("ORVEX_CAPTURE_FRAMES", "last,3", 1);
    const FrameCapture withLast = FrameCapture::fromEnvironment();
    EXPECT_TRUE(withLast.wantsLast());
    EXPECT_TRUE(withLast.wants(3));
    ::unsetenv("ORVEX_CAPTURE_DIR");
    // With no folder set, no frame is wanted even though 3 is still listed.
    EXPECT_FALSE(FrameCapture::fromEnvironment().wants(3));
    ::unsetenv("ORVEX_CAPTURE_FRAMES");
}

}  // namespace
