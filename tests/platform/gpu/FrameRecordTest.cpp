// The device keeps what a frame does to its target and, when a frame repeats the last one over
// what that one left, presents the target as it stands; when it differs in a few draws, it draws
// and copies only where they differ. Every presented frame, and everything read in between, must
// be what drawing at once gives: each case runs its frames on a device that records and on one
// that draws at once (no record, and the general per-pixel path, which holds no sprite back), and
// compares what they let the caller see.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/gpu/GpuTestSupport.h"

namespace Platform::Gpu::Test {
namespace {

struct PositionColor {
    float x, y, z;
    uint32_t color;
};

struct FrameRecordTest : DeviceFixture {
    GpuTexture* sprite = nullptr;
    GpuTexture* other = nullptr;
    GpuTexture* target = nullptr;  // a render-target texture
    std::vector<std::vector<uint32_t>> seen;

    void SetUp() override {
        createDevice(48, 40);
        sprite = makeTexture(8, 8, spriteTexels(1));
        other = makeTexture(8, 8, spriteTexels(2));
        ASSERT_EQ(kOk, device->createTexture(48, 40, 1, kUsageRenderTarget, kFormatX8R8G8B8, kPoolDefault, &target));
        seen.clear();
    }
    void TearDown() override {
        safeRelease(sprite);
        safeRelease(other);
        safeRelease(target);
        DeviceFixture::TearDown();
    }
    // A sprite drawn 1:1 with its top-left pixel at (x, y), as the sprite drawer sends it.
    void draw(GpuTexture* texture, int x, int y, uint32_t tint = 0xFFFFFFFFu) {
        TexturedVertex v[4] = {{x - 0.5f, y - 0.5f, 0, 1, tint, 0, 0},
                               {x + 7.5f, y - 0.5f, 0, 1, tint, 1, 0},
                               {x + 7.5f, y + 7.5f, 0, 1, tint, 1, 1},
                               {x - 0.5f, y + 7.5f, 0, 1, tint, 0, 1}};
        ASSERT_EQ(kOk, device->drawTexturedUp(texture, kFvfXyzRhw | kFvfDiffuse | kFvfTex1, kPrimitiveTriangleFan, 2, v,
                                              sizeof(TexturedVertex)));
    }
    // A frame's drawing: a clear, overlapping and tinted sprites, a scaled one and a plain fill.
    void scene(int shift = 0, int count = 12, GpuTexture* scaled = nullptr) {
        spriteStates(true);
        device->clear(0, nullptr, kClearTarget, 0xFF204060u, 1, 0);
        for (int i = 0; i < count; ++i) {
            draw(i % 5 == 4 ? other : sprite, (i * 7 + shift) % 52 - 4, (i * 5) % 44 - 4,
                 i % 3 == 0 ? 0xC0FF8040u : 0xFFFFFFFFu);
        }
        device->setTexture(0, scaled != nullptr ? scaled : other);
        quad(3.5f, 20.5f, 30.5f, 37.5f, 0, 0, 1, 1, 0xFFE0E0FFu);
        device->setTexture(0, nullptr);
        fillQuad(30, 2, 44, 12, 0x8040FF20u);
    }
    void present() {
        ASSERT_EQ(kOk, device->present(nullptr, nullptr, 0));
        seen.push_back(device->getFrameMailbox()->latest()->pixels);
    }
    void overwrite(GpuTexture* texture, uint32_t value) {
        LockedRect lr;
        ASSERT_EQ(kOk, texture->lockRect(0, &lr, nullptr, 0));
        std::fill_n(static_cast<uint32_t*>(lr.bits), 64, value);
        ASSERT_EQ(kOk, texture->unlockRect(0));
    }
    void setTarget(GpuSurface* surface) { ASSERT_EQ(kOk, device->setRenderTarget(0, surface)); }
    GpuSurface* surfaceOf(GpuTexture* texture) {
        GpuSurface* s = nullptr;
        EXPECT_EQ(kOk, texture->getSurfaceLevel(0, &s));
        s->release();  // the texture keeps it
        return s;
    }
    GpuSurface* backBuffer() {
        GpuSurface* s = nullptr;
        EXPECT_EQ(kOk, device->getBackBuffer(0, 0, &s));
        s->release();  // the device keeps it
        return s;
    }
    // Draws a picture of `seed` into the render-target texture and returns to the back buffer.
    void drawIntoTarget(int seed) {
        setTarget(surfaceOf(target));
        device->clear(0, nullptr, kClearTarget, 0xFF000000u | uint32_t(seed) * 0x102030u, 1, 0);
        draw(sprite, seed * 3, seed * 2);
        setTarget(backBuffer());
    }
    std::vector<uint32_t> lockedBackBuffer(uint32_t write = 0) {
        LockedRect lr;
        EXPECT_EQ(kOk, backBuffer()->lockRect(&lr, nullptr, 0));
        auto* words = static_cast<uint32_t*>(lr.bits);
        std::vector<uint32_t> out(words, words + 48 * 40);
        if (write != 0) {
            words[5 * 48 + 7] = write;
        }
        EXPECT_EQ(kOk, backBuffer()->unlockRect());
        return out;
    }
};

struct Case {
    const char* name;
    int reused;  // frames the recording device presents as they stand
    int partly;  // frames it draws only where they differ from the last
    std::function<void(FrameRecordTest&)> run;
};

const Case kCases[] = {
    {"the same frame again and again", 2, 0,
     [](FrameRecordTest& f) {
         for (int i = 0; i < 3; ++i) {
             f.scene();
             f.present();
         }
     }},
    {"a vertex moved", 1, 1,
     [](FrameRecordTest& f) {
         for (int shift : {0, 0, 1}) {
             f.scene(shift);
             f.present();
         }
     }},
    {"a state changed", 1, 1,
     [](FrameRecordTest& f) {
         for (int i = 0; i < 3; ++i) {
             f.spriteStates(true);
             f.device->clear(0, nullptr, kClearTarget, 0xFF204060u, 1, 0);
             f.device->setRenderState(RenderState::DestBlend, i == 2 ? kBlendOne : kBlendInvSrcAlpha);
             f.draw(f.sprite, 10, 10);
             f.present();
         }
     }},
    {"one draw fewer", 1, 0,
     [](FrameRecordTest& f) {
         for (int count : {12, 12, 11}) {
             f.scene(0, count);
             f.present();
         }
     }},
    {"a texture's texels rewritten between frames", 1, 1,
     [](FrameRecordTest& f) {
         for (int i = 0; i < 3; ++i) {
             if (i == 2) {
                 f.overwrite(f.sprite, 0xFF00FF00u);
             }
             f.scene();
             f.present();
         }
     }},
    {"a texture's texels rewritten after a draw that reads them", 1, 0,
     [](FrameRecordTest& f) {
         for (int i = 0; i < 4; ++i) {
             f.scene();
             if (i == 2) {
                 f.overwrite(f.other, 0x80FF0000u);  // the sprites drawn show the old texels
                 f.draw(f.other, 20, 20);
             }
             f.present();
         }
     }},
    {"a render-target texture drawn into, then drawn from", 1, 1,
     [](FrameRecordTest& f) {
         f.drawIntoTarget(1);
         for (int i = 0; i < 3; ++i) {
             if (i == 2) {
                 f.drawIntoTarget(2);
             }
             f.scene(0, 12, f.target);
             f.present();
         }
     }},
    {"a draw from a texture while it is locked, whose texels change before the unlock", 1, 0,
     [](FrameRecordTest& f) {
         for (int i = 0; i < 3; ++i) {
             if (i < 2) {
                 f.scene();
             } else {
                 LockedRect lr;
                 ASSERT_EQ(kOk, f.sprite->lockRect(0, &lr, nullptr, 0));
                 std::fill_n(static_cast<uint32_t*>(lr.bits), 64, 0xFF0000FFu);
                 f.scene();                 // the texels as they are now
                 f.draw(f.sprite, 20, 14);  // and the last sprite too, with nothing after it
                 std::fill_n(static_cast<uint32_t*>(lr.bits), 64, 0xFFFFFF00u);
                 ASSERT_EQ(kOk, f.sprite->unlockRect(0));
             }
             f.present();
         }
     }},
    {"a render-target texture drawn from while it is the target, a sprite moving in later frames", 0, 0,
     [](FrameRecordTest& f) {
         f.setTarget(f.surfaceOf(f.target));
         for (int i = 0; i < 4; ++i) {
             f.spriteStates(true);
             f.device->clear(0, nullptr, kClearTarget, 0xFF204060u, 1, 0);
             f.draw(f.sprite, i < 2 ? 30 : 31 + i, 4);
             // The left half copied onto the right half, then drawn over where it was copied from.
             f.device->setTexture(0, f.target);
             f.quad(23.5f, -0.5f, 47.5f, 39.5f, 0, 0, 0.5f, 1);
             f.draw(f.other, 6, 10);
             ASSERT_EQ(kOk, f.device->presentSurface(f.surfaceOf(f.target), nullptr, nullptr, 0));
             f.seen.push_back(f.device->getFrameMailbox()->latest()->pixels);
         }
         f.setTarget(f.backBuffer());
     }},
    {"a frame drawn while the back buffer is locked, written before the unlock", 1, 0,
     [](FrameRecordTest& f) {
         for (int i = 0; i < 3; ++i) {
             LockedRect lr;
             if (i == 2) {
                 ASSERT_EQ(kOk, f.backBuffer()->lockRect(&lr, nullptr, 0));
             }
             f.scene();
             f.draw(f.sprite, 4, 3);  // the last draw covers the pixel written through the lock
             if (i == 2) {
                 static_cast<uint32_t*>(lr.bits)[5 * 48 + 7] = 0xFF123456u;
                 ASSERT_EQ(kOk, f.backBuffer()->unlockRect());
             }
             f.present();
         }
     }},
    {"the back buffer read in the middle of a frame", 1, 0,
     [](FrameRecordTest& f) {
         for (int i = 0; i < 4; ++i) {
             f.scene(0, 6);
             if (i == 2) {
                 f.seen.push_back(f.lockedBackBuffer());
                 f.seen.push_back(f.targetPixels());
             }
             f.draw(f.sprite, 30, 30);
             f.present();
         }
     }},
    {"the back buffer written between frames", 1, 0,
     [](FrameRecordTest& f) {
         for (int i = 0; i < 3; ++i) {
             if (i == 2) {
                 f.lockedBackBuffer(0xFF123456u);
             }
             f.scene();
             f.present();
         }
     }},
    {"frames that do not clear first build on the last", 0, 0,
     [](FrameRecordTest& f) {
         f.device->clear(0, nullptr, kClearTarget, 0xFF204060u, 1, 0);
         f.present();
         for (int i = 0; i < 3; ++i) {
             f.spriteStates(true);
             f.draw(f.sprite, 10, 10, 0x40FFFFFFu);
             f.present();
         }
     }},
    {"a depth clear and a 3-D draw in a frame", 1, 0,
     [](FrameRecordTest& f) {
         const Matrix identity = Matrix::identity();
         f.device->setTransform(kTransformWorld, &identity);
         f.device->setTransform(kTransformView, &identity);
         f.device->setTransform(kTransformProjection, &identity);
         for (int i = 0; i < 4; ++i) {
             f.scene();
             f.device->clear(0, nullptr, kClearZBuffer, 0, 1.0f, 0);
             if (i == 2) {
                 f.device->setRenderState(RenderState::Lighting, 0);
                 f.device->setRenderState(RenderState::ZEnable, 1);
                 f.device->setTextureStageState(0, StageState::ColorArg2, kArgDiffuse);
                 const PositionColor v[3] = {
                     {-1, 1, 0.5f, 0xFF20C040u}, {1, 1, 0.5f, 0xFF20C040u}, {-1, -1, 0.5f, 0xFF20C040u}};
                 f.device->setFvf(kFvfXyz | kFvfDiffuse);
                 EXPECT_EQ(kOk, f.device->drawPrimitiveUp(kPrimitiveTriangleList, 1, v, sizeof(PositionColor)));
                 f.draw(f.sprite, 20, 20);
             }
             f.present();
         }
     }},
    {"a frame whose present fails, then the same frame again", 2, 1,
     [](FrameRecordTest& f) {
         f.scene();
         f.present();
         f.scene(1);
         ASSERT_EQ(kOk, f.device->beginScene());
         EXPECT_EQ(kErrInvalidCall, f.device->present(nullptr, nullptr, 0));  // inside a scene
         ASSERT_EQ(kOk, f.device->endScene());
         for (int i = 0; i < 2; ++i) {
             f.scene(1);
             f.present();
         }
     }},
    {"frames drawn into a texture that is presented in the back buffer's place", 2, 1,
     [](FrameRecordTest& f) {
         f.setTarget(f.surfaceOf(f.target));
         for (int i = 0; i < 4; ++i) {
             f.scene(i >= 2 ? 1 : 0);
             ASSERT_EQ(kOk, f.device->presentSurface(f.surfaceOf(f.target), nullptr, nullptr, 0));
             f.seen.push_back(f.device->getFrameMailbox()->latest()->pixels);
         }
     }},
    {"a tinted sprite's colour changes from frame to frame", 0, 3,
     [](FrameRecordTest& f) {
         for (uint32_t i = 0; i < 4; ++i) {
             f.scene();
             f.draw(f.sprite, 21, 13, 0x30FFFFFFu + (i << 28));  // a pulse over the others
             f.present();
         }
     }},
    {"a fill's colour changes, then a clear's", 0, 2,
     [](FrameRecordTest& f) {
         for (uint32_t i = 0; i < 3; ++i) {
             f.scene();
             f.fillQuad(5, 6, 9, 30, i == 1 ? 0xFF00FF00u : 0xFF0000FFu);
             const IntRect part{40, 30, 47, 39};
             f.device->clear(1, &part, kClearTarget, i == 2 ? 0xFFFF00FFu : 0xFF00FFFFu, 1, 0);
             f.present();
         }
     }},
    {"another target drawn while the back buffer's record waits", 1, 1,
     [](FrameRecordTest& f) {
         for (int i = 0; i < 4; ++i) {
             f.spriteStates(true);
             f.device->clear(0, nullptr, kClearTarget, 0xFF204060u, 1, 0);
             f.draw(f.sprite, 3, 4);
             if (i != 2) {
                 f.drawIntoTarget(i < 2 ? 1 : 3);  // the second frame's picture is the first's
             }
             f.device->setTexture(0, f.target);
             f.quad(10.5f, 12.5f, 40.5f, 33.5f, 0, 0, 1, 1);
             f.present();
         }
     }},
    {"the next target is a texture the waiting record reads", 1, 0,
     [](FrameRecordTest& f) {
         f.drawIntoTarget(1);
         for (int i = 0; i < 3; ++i) {
             f.scene(0, 12, f.target);  // reads the render-target texture
             if (i == 2) {
                 f.drawIntoTarget(2);  // after the record read it: the record is drawn first
             }
             f.draw(f.sprite, 30, 2);
             f.present();
         }
     }},
    {"the waiting record's target drawn from into another target", 1, 0,
     [](FrameRecordTest& f) {
         GpuTexture* second = nullptr;
         ASSERT_EQ(kOk, f.device->createTexture(48, 40, 1, kUsageRenderTarget, kFormatX8R8G8B8, kPoolDefault, &second));
         f.setTarget(f.surfaceOf(f.target));
         for (int i = 0; i < 4; ++i) {
             f.scene(i == 3 ? 1 : 0);
             if (i >= 2) {
                 f.setTarget(f.surfaceOf(second));  // the record into `target` waits
                 f.device->clear(0, nullptr, kClearTarget, 0xFF000000u, 1, 0);
                 f.spriteStates(false);
                 f.device->setTexture(0, f.target);
                 f.quad(4.5f, 4.5f, 44.5f, 34.5f, 0, 0, 1, 1);  // reads the waiting record's target
                 f.device->setTexture(0, nullptr);
                 f.setTarget(f.surfaceOf(f.target));
                 f.seen.push_back(f.surfaceOf(second)->image()->texels);
             }
             ASSERT_EQ(kOk, f.device->presentSurface(f.surfaceOf(f.target), nullptr, nullptr, 0));
             f.seen.push_back(f.device->getFrameMailbox()->latest()->pixels);
         }
         f.setTarget(f.backBuffer());
         safeRelease(second);
     }},
    {"a frame held while ten others are presented, then handed out again", 0, 11,
     [](FrameRecordTest& f) {
         std::shared_ptr<const Frame> held;
         for (int i = 0; i <= 11; ++i) {
             if (i == 11) {
                 held.reset();  // back to the pool, holding the first picture
             }
             f.scene();
             f.draw(f.other, 3 * i, 30);  // each frame differs from the last only around it
             f.present();
             if (i == 0) {
                 held = f.device->getFrameMailbox()->latest();
             }
         }
     }},
    {"frames of more draws than a record keeps", 0, 0,
     [](FrameRecordTest& f) {
         for (int i = 0; i < 2; ++i) {
             f.spriteStates(true);
             f.device->clear(0, nullptr, kClearTarget, 0xFF204060u, 1, 0);
             for (int k = 0; k < 70000; ++k) {  // drawn when the record is full; the rest make a frame of their own
                 f.draw(k % 7 == 0 ? f.other : f.sprite, k % 41, (k / 41) % 33, 0x10FFFFFFu);
             }
             f.present();
         }
     }},
    {"a present that fails after a frame that changed", 1, 2,
     [](FrameRecordTest& f) {
         for (uint32_t tint : {0xFFFFFFFFu, 0x80FFFFFFu, 0xFFFFFFFFu}) {  // frames the pool hands out again
             f.scene();
             f.draw(f.sprite, 2, 2, tint);
             f.present();
         }
         for (int i = 0; i < 2; ++i) {
             f.scene();
             f.draw(f.sprite, 2, 2);
             f.draw(f.other, 36, 30);  // drawn whole, but not shown by the first present
             if (i == 0) {
                 ASSERT_EQ(kOk, f.device->beginScene());
                 EXPECT_EQ(kErrInvalidCall, f.device->present(nullptr, nullptr, 0));
                 ASSERT_EQ(kOk, f.device->endScene());
             } else {
                 f.present();
             }
         }
     }},
};

TEST_F(FrameRecordTest, EveryFrameIsWhatDrawingAtOnceGivesAndRepeatedFramesAreNotDrawnAgain) {
    for (const Case& c : kCases) {
        std::vector<std::vector<uint32_t>> observed[2];
        uint64_t reused[2] = {}, partly[2] = {};
        for (int recording = 0; recording < 2; ++recording) {
            TearDown();
            SetUp();
            device->setFrameRecordingEnabled(recording == 1);
            device->setDirectPathEnabled(recording == 1);
            c.run(*this);
            observed[recording] = seen;
            reused[recording] = device->framesReused();
            partly[recording] = device->framesPartlyDrawn();
        }
        EXPECT_EQ(observed[0], observed[1]) << c.name;
        EXPECT_EQ(0u, reused[0] + partly[0]) << c.name;
        EXPECT_EQ(uint64_t(c.reused), reused[1]) << c.name;
        EXPECT_EQ(uint64_t(c.partly), partly[1]) << c.name;
    }
}

// A frame over unchanged pixels is the last frame posted again, not a copy of it; a frame whose
// number a capture asks for is made and captured all the same.
TEST_F(FrameRecordTest, AFrameShownAgainIsPostedAgainUnlessACaptureAsksForItsNumber) {
    const std::string directory = ::testing::TempDir() + "frame_record_capture";
    std::filesystem::remove_all(directory);
    ::setenv("ORVEX_CAPTURE_FRAMES", "3", 1);
    ::setenv("ORVEX_CAPTURE_DIR", directory.c_str(), 1);
    TearDown();
    SetUp();  // a device that captures frame 3
    ::unsetenv("ORVEX_CAPTURE_FRAMES");
    ::unsetenv("ORVEX_CAPTURE_DIR");
    std::vector<const Frame*> posted;
    std::vector<uint64_t> sequences;
    for (int i = 0; i < 4; ++i) {
        scene();
        present();
        posted.push_back(device->getFrameMailbox()->latest().get());
        sequences.push_back(device->getFrameMailbox()->latest()->sequence);
    }
    EXPECT_EQ(posted[0], posted[1]);
    EXPECT_EQ(posted[2], posted[3]);
    // Frame 3 is made (in whichever frame) and numbered; the others are the one before again.
    EXPECT_EQ((std::vector<uint64_t>{1, 1, 3, 3}), sequences);
    EXPECT_EQ(4u, device->getFrameMailbox()->postedCount());
    EXPECT_EQ(seen[0], seen[3]);
    TearDown();  // the capture is written before the device is gone
    EXPECT_TRUE(std::filesystem::exists(directory + "/frame3.png"));
    std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace Platform::Gpu::Test
