/*
 * Exercises the texture manager through GraphicsFixture. Textures are built from in-memory PNG
 * bytes or from files and shared through a name-keyed cache whose entries carry a reference count.
 * An entry leaves the cache through releaseTexture or releaseUnused only once no handle holds it.
 * The cases cover power-of-two rounding of image sizes, the fallback image shown for unreadable
 * data, once-only reporting of failed or missing images on stderr, and saving the render target as
 * PNG. They also run loading, releasing and device resets concurrently from several threads. Each
 * test releases every handle it takes, since a held handle keeps its cache entry alive.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include <stb_image.h>

#include "engine/io/OxPathUtility.h"
#include "platform/kernel/DebugOutput.h"
#include "tests/graphics/GraphicsTestSupport.h"

namespace Orvex::Graphics::Test {
namespace {

using TextureManagerTest = GraphicsFixture;

// Encodes a w×h PNG whose every pixel is opaque white, for cases where only the size or the
// caching matters and the colours do not.
std::vector<uint8_t> whitePng(int w, int h) {
    return pngBytes(w, h, [](int, int) { return 0xFFFFFFFFu; });
}

TEST_F(TextureManagerTest, HandlesOverOneEntryShareTheCachedDataUntilReleased) {
    const std::u16string name = u"Image\\Frame.png";
    IOrvexTexture* a = textureFrom(name, whitePng(4, 4));
    IOrvexTexture* b = textureFrom(name, whitePng(4, 4));
    ASSERT_EQ(a->getData(), b->getData());
    // The count is one for the cache entry plus one for each of a and b, so both handles point at
    // the same data object.
    EXPECT_EQ(3u, a->getData()->getRefCount());  // cache + two handles
    EXPECT_TRUE(textures()->contains(&name));
    // Two handles still hold the data, so the entry stays in the cache.
    textures()->releaseTexture(&name);  // still held: kept
    EXPECT_TRUE(textures()->contains(&name));
    a->release();
    EXPECT_EQ(2u, b->getData()->getRefCount());
    b->release();
    // After both handles are released only the cache holds the data, so releaseUnused drops the
    // entry.
    textures()->releaseUnused();
    EXPECT_FALSE(textures()->contains(&name));

    // A fresh entry whose only handle is released leaves the cache as sole holder, so
    // releaseTexture alone removes it without a releaseUnused pass.
    IOrvexTexture* c = textureFrom(name, whitePng(4, 4));
    c->release();
    textures()->releaseTexture(&name);  // only the cache held it
    EXPECT_FALSE(textures()->contains(&name));
}

TEST_F(TextureManagerTest, ImagesAreRoundedUpToPowersOfTwoAndNamedOnlyFromFiles) {
    IOrvexTexture* t = textureFrom(u"Image\\Icon.png", whitePng(100, 60));
    // 100×60 rounds up to the next powers of two: 100 becomes 128 and 60 becomes 64.
    EXPECT_EQ(128u, t->getWidth());
    EXPECT_EQ(64u, t->getHeight());
    // A texture built from a reader reports an empty name; only createTextureFromFile gives one.
    EXPECT_EQ(std::u16string(), std::u16string(t->getName()));
    t->release();

    // The file goes in the current directory so that the relative name below resolves to it.
    const std::filesystem::path file = std::filesystem::current_path() / "texture_manager_test.png";
    {
        const auto bytes = whitePng(3, 5);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    const std::u16string relative = u"texture_manager_test.png";
    IOrvexTexture* f = nullptr;
    ASSERT_EQ(kOxOk, textures()->createTextureFromFile(&f, &relative));
    const std::u16string absolute = IO::makeAbsolutePath(relative);
    EXPECT_EQ(absolute, std::u16string(f->getName()));
    // 3×5 rounds up to 4×8.
    EXPECT_EQ(4u, f->getWidth());
    EXPECT_EQ(8u, f->getHeight());
    EXPECT_FALSE(textures()->contains(&relative));  // names are compared as given
    // The entry is keyed by the absolute path that makeAbsolutePath produces from the name passed
    // in.
    EXPECT_TRUE(textures()->contains(&absolute));
    f->release();
    std::filesystem::remove(file);
}

TEST_F(TextureManagerTest, BrokenEntriesShowTheFallbackImageUnderTheirOwnName) {
    std::vector<std::u16string> messages;
    // Debug messages are collected so the test can check that the failure names the image.
    Platform::Kernel::setDebugSink([&messages](std::u16string_view m) { messages.emplace_back(m); });
    const std::u16string name = u"Image\\Broken.png";
    {
        // The fallback exists only inside this block, so the second half of the test runs without
        // one.
        FallbackImage fallback(0xFF00FF00u);
        IOrvexTexture* t = textureFrom(name, {'n', 'o', 'p', 'e'});
        ASSERT_NE(nullptr, t);
        EXPECT_TRUE(textures()->contains(&name));
        // The pixel is read through the texture data's device texture, proving that the cached
        // entry holds the fallback picture.
        auto* image = textureDataOf(t)->getDXTexture()->getTexture()->image().get();
        EXPECT_EQ(0xFF00FF00u, image->read(1, 1));
        t->release();
        ASSERT_FALSE(messages.empty());
        // The message writes the name with forward slashes although it was given with backslashes.
        EXPECT_NE(std::u16string::npos, messages.back().find(u"Image/Broken.png"));
    }
    // Without the fallback image nothing is cached and the load fails.
    const std::u16string other = u"Image\\Other.png";
    MemoryReader reader(other, {'n', 'o'});
    IOrvexTexture* t = nullptr;
    // With no fallback the load fails, the out pointer stays null and no entry is cached under the
    // name.
    EXPECT_EQ(kOxErrFailed, textures()->createTexture(&t, &reader));
    EXPECT_EQ(nullptr, t);
    EXPECT_FALSE(textures()->contains(&other));
    // The sink is cleared before the argument checks so later messages do not reach the local
    // vector.
    Platform::Kernel::setDebugSink({});
    // A null reader, a null out pointer and a null file name are each rejected with
    // kOxErrInvalidArgument.
    EXPECT_EQ(kOxErrInvalidArgument, textures()->createTexture(&t, nullptr));
    EXPECT_EQ(kOxErrInvalidArgument, textures()->createTexture(nullptr, &reader));
    EXPECT_EQ(kOxErrInvalidArgument, textures()->createTextureFromFile(&t, nullptr));
}

// A picture that cannot be read is named on stderr, whatever the debug setting, with the fault
// and what is shown instead; asked for again (as a scene does every frame) it is not named again.
TEST_F(TextureManagerTest, AFailedLoadIsNamedOnStderrOnceHoweverOftenItIsAskedFor) {
    const auto png = whitePng(16, 16);
    // Each byte is i*151+7 modulo 256, with the same length as the valid PNG; byte 0 is 7, not the
    // PNG signature's first byte 0x89.
    std::vector<uint8_t> noise(png.size());
    for (size_t i = 0; i < noise.size(); ++i) {
        noise[i] = uint8_t(i * 151 + 7);
    }
    struct Case {
        const char* what;
        std::u16string name;
        std::vector<uint8_t> bytes;
        bool fallback;
        std::string line;
    };
    // One case is the first half of a valid PNG with a fallback present; the other is noise with
    // no fallback.
    const Case cases[] = {
        {
            "cut short",
            u"Menu\\Title\\title.png",
            std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2),
            true,
            "Cannot show the image Menu/Title/title.png: a chunk runs past the end of the file",
        },
        {"garbage, no fallback", u"Font\\font_01_0.png", noise, false,
         "Cannot show the image Font/font_01_0.png: not a readable image ("},
    };
    for (const Case& c : cases) {
        std::optional<FallbackImage> fallback;
        if (c.fallback) {
            fallback.emplace();
        }
        ::testing::internal::CaptureStderr();
        // Three frames simulate a scene asking every frame. releaseUnused drops the entry each
        // time, so every frame really reloads, yet only one stderr line may appear.
        for (int frame = 0; frame < 3; ++frame) {
            MemoryReader reader(c.name, c.bytes);
            IOrvexTexture* t = nullptr;
            EXPECT_EQ(c.fallback ? kOxOk : kOxErrFailed, textures()->createTexture(&t, &reader)) << c.what;
            if (t != nullptr) {
                t->release();
            }
            textures()->releaseUnused();  // the next frame loads it anew
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        const size_t line = said.find(c.line);
        ASSERT_NE(std::string::npos, line) << c.what << ": " << said;
        // The search starts one past the first match, so any second copy of the line fails the
        // check.
        EXPECT_EQ(std::string::npos, said.find(c.line, line + 1)) << c.what << ": said more than once\n" << said;
        // The tail of the line depends on the case: it names the fallback when one is present,
        // otherwise it says nothing is shown and gives the fault in brackets.
        const std::string outcome = c.fallback ? "; the fallback image is shown\n" : "; no picture is shown (";
        EXPECT_NE(std::string::npos, said.find(outcome, line)) << c.what << ": " << said;
    }
}

// An image that is not there to load is named as a damaged one is, once however often it is
// asked for, and nothing is cached for it.
TEST_F(TextureManagerTest, AMissingImageIsNamedOnStderrOnce) {
    const std::u16string title = u"Menu\\Title\\title.png";
    ::testing::internal::CaptureStderr();
    for (int frame = 0; frame < 3; ++frame) {
        // Repeated reports of the same name print a single line.
        textures()->reportMissingImage(title);
    }
    // A different name gets its own line; its forward slashes are printed as given.
    textures()->reportMissingImage(u"Dungeon/DarkPlane.dds");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said,
              "Cannot show the image Menu/Title/title.png: it is missing; nothing is shown in its place\n"
              "Cannot show the image Dungeon/DarkPlane.dds: it is missing; nothing is shown in its place\n");
    // Reporting a missing image adds nothing to the cache.
    EXPECT_FALSE(textures()->contains(&title));
}

TEST_F(TextureManagerTest, SavesARenderTargetAsPng) {
    ASSERT_EQ(kOxOk, renderer->clear(1, 0xFF102030u, 1, 0));
    const std::filesystem::path file = std::filesystem::current_path() / "texture_manager_save.png";
    const std::u16string path = file.u16string();
    ASSERT_EQ(kOxOk, textures()->saveTextureToFile(renderer->getRenderTarget(), &path));
    int w = 0, h = 0, comp = 0;
    stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &comp, 4);
    ASSERT_NE(nullptr, pixels);
    EXPECT_EQ(160, w);
    EXPECT_EQ(120, h);
    // Pixel (9,7) of the 160-wide RGBA buffer starts at byte (7*160+9)*4. The clear colour
    // 0xFF102030 gives red 0x10, blue 0x30 and alpha 0xFF there.
    EXPECT_EQ(0x10, pixels[(7 * 160 + 9) * 4 + 0]);
    EXPECT_EQ(0x30, pixels[(7 * 160 + 9) * 4 + 2]);
    EXPECT_EQ(0xFF, pixels[(7 * 160 + 9) * 4 + 3]);
    stbi_image_free(pixels);
    std::filesystem::remove(file);
    EXPECT_EQ(kOxErrInvalidArgument, textures()->saveTextureToFile(nullptr, &path));
}

TEST_F(TextureManagerTest, WorkerThreadsLoadAndReleaseWhileTheDrawingThreadLooksUp) {
    const auto bytes = whitePng(8, 8);
    const std::u16string names[] = {u"A.png", u"B.png", u"C.png"};
    std::atomic<bool> failed{false};
    // Each thread cycles through the three names offset by its seed, so the threads overlap on
    // names at different moments.
    auto work = [&](int seed) {
        for (int i = 0; i < 200; ++i) {
            MemoryReader reader(names[(i + seed) % 3], bytes);
            IOrvexTexture* t = nullptr;
            // The || short-circuits, so getWidth is only called on a texture that was created.
            if (textures()->createTexture(&t, &reader) != kOxOk || t->getWidth() != 8) {
                failed = true;
                return;
            }
            t->release();
            // Every seventh iteration sweeps the cache while the other threads may be loading or
            // releasing the same names.
            if (i % 7 == 0) {
                textures()->releaseUnused();
            }
        }
    };
    std::thread first(work, 0), second(work, 1);
    // The calling thread runs the third seed itself, so three loaders run at once.
    work(2);
    first.join();
    second.join();
    EXPECT_FALSE(failed);
    // Once all threads have joined and released their handles, one sweep empties every entry.
    textures()->releaseUnused();
    for (const auto& name : names) {
        EXPECT_FALSE(textures()->contains(&name));
    }
}

// A device reset (the full-screen switch) walks every texture while a worker makes and drops
// them: no texture may be reached while it is being built or torn down.
TEST_F(TextureManagerTest, ADeviceResetWhileAWorkerMakesAndDropsTextures) {
    const auto bytes = whitePng(8, 8);
    std::atomic<bool> done{false};
    std::atomic<bool> failed{false};
    // Each iteration builds both a texture from bytes and a 16×16 render-target texture, then
    // drops them, so a reset can meet either kind mid-construction or mid-teardown.
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i) {
            MemoryReader reader(u"R.png", bytes);
            IOrvexTexture* t = nullptr;
            IOrvexTexture* target = nullptr;
            if (textures()->createTexture(&t, &reader) != kOxOk ||
                textures()->createRenderTargetTexture(&target, 16, 16, 0) != kOxOk) {
                failed = true;
                break;
            }
            t->release();
            target->release();
            textures()->releaseUnused();
        }
        done = true;
    });
    OxGraphicsParameters parameters;
    parameters.width = 64;
    parameters.height = 48;
    int resets = 0;
    while (!done) {
        ASSERT_EQ(kOxOk, renderer->reset(&parameters));
        ++resets;
        // A reset holds the device for its whole walk; back to back they would starve the worker
        // (a slow build takes minutes), where the game resets once for a key press.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_FALSE(failed);
    // At least one reset must have overlapped the worker for the race to have been exercised.
    EXPECT_GT(resets, 0);
}

}  // namespace
}  // namespace Orvex::Graphics::Test
