// Runs of unscaled sprites are held back by the device and written later: whatever reads the
// pixels afterwards must see the same as if every sprite had been drawn at once. Each case runs a
// sequence of calls on the device twice, with the fast paths (which hold sprites) and with the
// general per-pixel path (which draws each at once), with each span writer, and compares what the
// sequence observed.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/gpu/GpuTestSupport.h"

namespace Platform::Gpu::Test {
namespace {

// Provides a 48 x 40 target and two 8 x 8 sprites that differ only by the seed passed to
// spriteTexels.
struct HeldDrawsTest : DeviceFixture {
    GpuTexture* sprite = nullptr;
    GpuTexture* other = nullptr;

    void SetUp() override {
        createDevice(48, 40);
        sprite = makeTexture(8, 8, spriteTexels(1));
        other = makeTexture(8, 8, spriteTexels(2));
    }
    void TearDown() override {
        safeRelease(sprite);
        safeRelease(other);
        DeviceFixture::TearDown();
    }
    // A sprite drawn 1:1 with its top-left pixel at (x, y), as the sprite drawer sends it.
    void draw(GpuTexture* texture, int x, int y) {
        // The -0.5 offsets put texel centres on pixel centres, so 8 texels cover pixels x to x + 7
        // one to one.
        TexturedVertex v[4] = {{x - 0.5f, y - 0.5f, 0, 1, 0xFFFFFFFFu, 0, 0},
                               {x + 7.5f, y - 0.5f, 0, 1, 0xFFFFFFFFu, 1, 0},
                               {x + 7.5f, y + 7.5f, 0, 1, 0xFFFFFFFFu, 1, 1},
                               {x - 0.5f, y + 7.5f, 0, 1, 0xFFFFFFFFu, 0, 1}};
        ASSERT_EQ(kOk, device->drawTexturedUp(texture, kFvfXyzRhw | kFvfDiffuse | kFvfTex1, kPrimitiveTriangleFan, 2, v,
                                              sizeof(TexturedVertex)));
    }
    // Overlapping sprites, some cut by the target's edges.
    void drawMany(GpuTexture* texture, int shift = 0) {
        for (int i = 0; i < 30; ++i) {
            // x lands in -4..47 and y in -4..39 (for example, i = 8 gives x = 56 % 52 - 4 = 0), so
            // some sprites hang over every edge.
            draw(texture, (i * 7 + shift) % 52 - 4, (i * 5 + shift) % 44 - 4);
        }
    }
    void begin() {
        spriteStates(true);
        // The same opaque clear starts every run, so the two paths begin from equal pixels.
        device->clear(0, nullptr, kClearTarget, 0xFF204060u, 1, 0);
    }
    std::vector<uint32_t> locked(GpuSurface* surface) {
        SurfaceDesc desc;
        EXPECT_EQ(kOk, surface->getDesc(&desc));
        LockedRect lr;
        EXPECT_EQ(kOk, surface->lockRect(&lr, nullptr, 0));
        const auto* words = static_cast<const uint32_t*>(lr.bits);
        std::vector<uint32_t> out(words, words + size_t(desc.width) * desc.height);
        EXPECT_EQ(kOk, surface->unlockRect());
        return out;
    }
    void overwrite(GpuTexture* texture, uint32_t value) {
        LockedRect lr;
        ASSERT_EQ(kOk, texture->lockRect(0, &lr, nullptr, 0));
        // 64 words fill the whole 8 x 8 texture.
        std::fill_n(static_cast<uint32_t*>(lr.bits), 64, value);
        ASSERT_EQ(kOk, texture->unlockRect(0));
    }
};

struct Case {
    const char* name;
    // Runs the calls and returns what they let the caller see.
    std::function<std::vector<uint32_t>(HeldDrawsTest&)> run;
};

const Case kCases[] = {
    {"a read of the target's image",
     [](HeldDrawsTest& f) {
         f.begin();
         f.drawMany(f.sprite);
         return f.targetPixels();
     }},
    {"more sprites than one run holds, now and then from another texture",
     [](HeldDrawsTest& f) {
         f.begin();
         for (int i = 0; i < 200; ++i) {
             // Sprite 99 and sprite 199 come from the other texture, which breaks the runs of 200
             // draws.
             f.draw(i % 100 == 99 ? f.other : f.sprite, (i * 11) % 50 - 5, (i * 13) % 42 - 5);
         }
         return f.targetPixels();
     }},
    {"a lock of the target",
     [](HeldDrawsTest& f) {
         f.begin();
         f.drawMany(f.sprite);
         GpuSurface* rt = nullptr;
         EXPECT_EQ(kOk, f.device->getRenderTarget(0, &rt));
         std::vector<uint32_t> seen = f.locked(rt);
         rt->release();
         return seen;
     }},
    {"a present",
     [](HeldDrawsTest& f) {
         f.begin();
         f.drawMany(f.sprite);
         EXPECT_EQ(kOk, f.device->present(nullptr, nullptr, 0));
         return f.device->getFrameMailbox()->latest()->pixels;
     }},
    {"a lock of the texture, whose texels then change",
     [](HeldDrawsTest& f) {
         f.begin();
         f.drawMany(f.sprite);
         // Sprites held before this lock must keep the old texels, while the draws after it show
         // the green ones.
         f.overwrite(f.sprite, 0xFF00FF00u);
         f.drawMany(f.sprite, 3);
         return f.targetPixels();
     }},
    {"sprites drawn from a locked texture, whose texels change before the unlock",
     [](HeldDrawsTest& f) {
         f.begin();
         f.drawMany(f.sprite, 2);  // held when the lock comes
         LockedRect lr;
         EXPECT_EQ(kOk, f.sprite->lockRect(0, &lr, nullptr, 0));
         std::fill_n(static_cast<uint32_t*>(lr.bits), 64, 0xC000FF00u);
         f.drawMany(f.sprite);  // shows these texels, not the ones written next
         std::fill_n(static_cast<uint32_t*>(lr.bits), 64, 0xFFFF0000u);
         EXPECT_EQ(kOk, f.sprite->unlockRect(0));
         f.drawMany(f.other, 3);
         return f.targetPixels();
     }},
    {"sprites drawn into a locked target, read and written through the lock",
     [](HeldDrawsTest& f) {
         f.begin();
         f.drawMany(f.other, 1);
         GpuSurface* rt = nullptr;
         EXPECT_EQ(kOk, f.device->getRenderTarget(0, &rt));
         LockedRect lr;
         EXPECT_EQ(kOk, rt->lockRect(&lr, nullptr, 0));
         f.drawMany(f.sprite);
         auto* words = static_cast<uint32_t*>(lr.bits);
         std::vector<uint32_t> seen(words, words + 48 * 40);  // the sprites, read through the lock
         // Rows 10 to 12 of the 48-wide target are overwritten through the lock.
         std::fill_n(words + 10 * 48, 3 * 48, 0xFF0000FFu);   // written over them, stays
         EXPECT_EQ(kOk, rt->unlockRect());
         rt->release();
         const std::vector<uint32_t> after = f.targetPixels();
         seen.insert(seen.end(), after.begin(), after.end());
         return seen;
     }},
    {"a change of texture, whose texels then change",
     [](HeldDrawsTest& f) {
         f.begin();
         f.drawMany(f.sprite);
         f.drawMany(f.other, 5);
         f.overwrite(f.other, 0x80FF0000u);
         return f.targetPixels();
     }},
    {"a change of state",
     [](HeldDrawsTest& f) {
         f.begin();
         f.drawMany(f.sprite);
         // Blend states change between batches, so held sprites must be written under the states
         // they were drawn with.
         f.device->setRenderState(RenderState::DestBlend, kBlendOne);
         f.drawMany(f.sprite, 2);
         f.device->setRenderState(RenderState::AlphaBlendEnable, 0);
         f.drawMany(f.other, 4);
         return f.targetPixels();
     }},
    {"a clear of part of the target",
     [](HeldDrawsTest& f) {
         f.begin();
         f.drawMany(f.sprite);
         const IntRect part{5, 6, 30, 25};
         // The rectangle is left 5, top 6, right 30, bottom 25.
         EXPECT_EQ(kOk, f.device->clear(1, &part, kClearTarget, 0xFF902010u, 1, 0));
         f.drawMany(f.other, 1);
         return f.targetPixels();
     }},
    {"a draw that is not held",
     [](HeldDrawsTest& f) {
         f.begin();
         f.drawMany(f.sprite);
         // With no texture bound, the triangle below is drawn untextured, on a path that does not
         // hold it.
         f.device->setTexture(0, nullptr);
         ColorVertex v[3] = {{2, 2, 0, 1, 0x80FF8000u}, {40, 6, 0, 1, 0x80FF8000u}, {10, 36, 0, 1, 0x80FF8000u}};
         f.device->setFvf(kFvfXyzRhw | kFvfDiffuse);
         EXPECT_EQ(kOk, f.device->drawPrimitiveUp(kPrimitiveTriangleList, 1, v, sizeof(ColorVertex)));
         f.drawMany(f.sprite, 6);
         return f.targetPixels();
     }},
    {"a change of render target",
     [](HeldDrawsTest& f) {
         f.begin();
         f.drawMany(f.sprite);
         GpuTexture* target = nullptr;
         EXPECT_EQ(kOk, f.device->createTexture(48, 40, 1, kUsageRenderTarget, kFormatA8R8G8B8, kPoolDefault, &target));
         GpuSurface* back = nullptr;
         GpuSurface* surface = nullptr;
         EXPECT_EQ(kOk, f.device->getRenderTarget(0, &back));
         EXPECT_EQ(kOk, target->getSurfaceLevel(0, &surface));
         EXPECT_EQ(kOk, f.device->setRenderTarget(0, surface));
         f.drawMany(f.other, 2);
         std::vector<uint32_t> seen = f.locked(surface);  // the new target, read first
         EXPECT_EQ(kOk, f.device->setRenderTarget(0, back));
         f.drawMany(f.other, 7);
         const std::vector<uint32_t> first = f.targetPixels();
         seen.insert(seen.end(), first.begin(), first.end());
         surface->release();
         back->release();
         target->release();
         return seen;
     }},
};

class HeldDrawsCaseTest : public HeldDrawsTest, public ::testing::WithParamInterface<SpanWriter> {};

TEST_P(HeldDrawsCaseTest, WhatIsReadAfterHeldSpritesIsWhatDrawingEachAtOnceGives) {
    const SpanWriter writer = GetParam();
    // Writers are compared by their order in SpanWriter, so a writer ranked above the processor's
    // best is skipped.
    if (processorSpanWriter() < writer) {
        GTEST_SKIP() << "this processor cannot run the " << spanWriterName(writer) << " span writer";
    }
    for (const Case& c : kCases) {
        std::vector<uint32_t> seen[2];
        // Run 0 disables the direct path, so every sprite is drawn at once; run 1 enables it, so
        // sprites are held.
        for (int held = 0; held < 2; ++held) {
            // The device and both textures are rebuilt for each run, so both runs start from
            // identical state.
            TearDown();
            SetUp();
            device->setDirectPathEnabled(held == 1);
            // setSpanWriter returns the writer in effect, which must be the one asked for.
            ASSERT_EQ(writer, device->setSpanWriter(writer));
            seen[held] = c.run(*this);
        }
        // Read after run 1, so the count belongs to the device that had the direct path enabled.
        EXPECT_GT(device->directSpanCount(), 0u) << c.name << ": nothing took the held path";
        EXPECT_EQ(seen[0], seen[1]) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, HeldDrawsCaseTest,
                         ::testing::Values(SpanWriter::Plain, SpanWriter::Avx2, SpanWriter::Avx512),
                         [](const ::testing::TestParamInfo<SpanWriter>& info) {
                             // Names each instantiation after its writer.
                             return std::string(spanWriterName(info.param));
                         });

}  // namespace
}  // namespace Platform::Gpu::Test
