/*
 * Exercises a device made fresh for each test by DeviceFixture, which is 32 x 32 with a D16 depth
 * buffer. The tests cover creation refusals, starting states and their return on reset, refused
 * state values, simulated loss, presents through the frame mailbox and frame sink, frame reuse,
 * render-target switching, locks with updateSurface, and two cases that run a second thread
 * against the same device. The threaded cases hand work across threads in two ways: the worker
 * case only joins its thread, while the reader case passes frames through a deque guarded by a
 * mutex and condition variable.
 */
#include <gtest/gtest.h>

#include <set>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "tests/platform/gpu/GpuTestSupport.h"

namespace Platform::Gpu::Test {
namespace {

using DeviceTest = DeviceFixture;

// Each case changes one field of an otherwise valid 16 x 16 parameter set, so a refusal can only
// come from that field or that adapter index.
TEST_F(DeviceTest, CreationRefusesParametersItCannotHonour) {
    PresentParameters pp;
    pp.backBufferWidth = 16;
    pp.backBufferHeight = 16;
    // The same out pointer is reused and checked after every call, so each refused creation must
    // leave it null.
    GpuDevice* d = nullptr;
    struct Case {
        const char* name;
        uint32_t adapter;
        PresentParameters params;
    } cases[] = {
        {"adapter 1", 1, pp},
        {"zero width", 0,
         [&] {
             auto p = pp;
             p.backBufferWidth = 0;
             return p;
         }()},
        {"format with alpha", 0,
         [&] {
             auto p = pp;
             p.backBufferFormat = kFormatA8R8G8B8;
             return p;
         }()},
        {"two back buffers", 0,
         [&] {
             auto p = pp;
             p.backBufferCount = 2;
             return p;
         }()},
    };
    for (Case& c : cases) {
        EXPECT_EQ(kErrInvalidCall, system->createDevice(c.adapter, kDeviceHal, 0, 0, &c.params, &d)) << c.name;
        EXPECT_EQ(nullptr, d) << c.name;
    }
    // Null parameters are refused like the bad ones.
    EXPECT_EQ(kErrInvalidCall, system->createDevice(0, kDeviceHal, 0, 0, nullptr, &d));
}

TEST_F(DeviceTest, StartsWithThePlatformDefaultStates) {
    struct Case {
        RenderState state;
        uint32_t value;
    } renderCases[] = {
        {RenderState::ZEnable, 1},  // the device has a depth buffer
        {RenderState::AlphaTestEnable, 0},
        {RenderState::AlphaFunc, kCmpAlways},
        {RenderState::CullMode, kCullCounterClockwise},
        {RenderState::AlphaBlendEnable, 0},
        {RenderState::SrcBlend, kBlendOne},
        {RenderState::DestBlend, kBlendZero},
        {RenderState::Lighting, 1},
        {RenderState::ScissorTestEnable, 0},
    };
    for (const Case& c : renderCases) {
        // Seeding the value with 0xDEAD, which no expected value equals, makes a getter that
        // reports kOk without writing fail the comparison.
        uint32_t v = 0xDEAD;
        ASSERT_EQ(kOk, device->getRenderState(c.state, &v));
        EXPECT_EQ(c.value, v) << uint32_t(c.state);
    }
    uint32_t v = 0;
    device->getTextureStageState(0, StageState::AlphaOp, &v);
    EXPECT_EQ(uint32_t(kOpSelectArg1), v);
    device->getTextureStageState(0, StageState::AlphaArg2, &v);
    EXPECT_EQ(uint32_t(kArgCurrent), v);
    device->getTextureStageState(1, StageState::ColorOp, &v);
    EXPECT_EQ(uint32_t(kOpDisable), v);
    // Sampler 7 is read as a valid index, while stage 8 is refused in the next test.
    device->getSamplerState(7, SamplerState::MagFilter, &v);
    EXPECT_EQ(uint32_t(kFilterPoint), v);
    device->getSamplerState(0, SamplerState::AddressU, &v);
    EXPECT_EQ(uint32_t(kAddressWrap), v);
}

TEST_F(DeviceTest, RefusesStateValuesThePipelineDoesNotImplement) {
    EXPECT_EQ(kErrInvalidCall, device->setRenderState(RenderState::SrcBlend, 9));
    EXPECT_EQ(kErrInvalidCall, device->setRenderState(RenderState::FillMode, kFillPoint));
    EXPECT_EQ(kErrInvalidCall, device->setTextureStageState(0, StageState::ColorOp, 24));
    EXPECT_EQ(kErrInvalidCall, device->setTextureStageState(1, StageState::ColorOp, kOpModulate));
    EXPECT_EQ(kErrInvalidCall, device->setSamplerState(0, SamplerState::AddressU, 3));
    EXPECT_EQ(kErrInvalidCall, device->setTextureStageState(8, StageState::ColorOp, kOpModulate));
    // Any non-null pointer is refused as a vertex shader; only null, meaning the fixed pipeline,
    // is taken.
    EXPECT_EQ(kErrInvalidCall, device->setVertexShader(this));
    EXPECT_EQ(kOk, device->setVertexShader(nullptr));
    // SrcBlend still reads kBlendOne after the refused value 9, so a refused set leaves the old
    // state in place.
    uint32_t v = 0;
    device->getRenderState(RenderState::SrcBlend, &v);
    EXPECT_EQ(uint32_t(kBlendOne), v);
    device->setFvf(kFvfXyz | kFvfNormal | 0x200);  // a second texture set is no format the device draws
    ColorVertex vertices[4]{};
    EXPECT_EQ(kErrInvalidCall, device->drawPrimitiveUp(kPrimitiveTriangleList, 1, vertices, 20));
    device->setFvf(kFvfXyz | kFvfDiffuse);
    // The format here is one the device draws, so the point-list call is refused on its own terms.
    EXPECT_EQ(kErrInvalidCall, device->drawPrimitiveUp(kPrimitivePointList, 1, vertices, 16));
}

// Changes render, sampler, light and texture state first, so that each one can be seen back at its
// default after the reset to 64 x 48.
TEST_F(DeviceTest, ResetReturnsEveryStateToItsDefaultAndResizesTheBackBuffer) {
    device->setRenderState(RenderState::AlphaTestEnable, 1);
    device->setRenderState(RenderState::CullMode, kCullNone);
    device->setSamplerState(3, SamplerState::MinFilter, kFilterLinear);
    Light light;
    device->setLight(0, &light);
    device->lightEnable(0, true);
    GpuTexture* t = makeTexture(1, 1, {0xFFFFFFFFu});
    device->setTexture(0, t);
    PresentParameters pp;
    device->getPresentParameters(&pp);
    pp.backBufferWidth = 64;
    pp.backBufferHeight = 48;
    ASSERT_EQ(kOk, device->reset(&pp));
    uint32_t v = 0;
    device->getRenderState(RenderState::AlphaTestEnable, &v);
    EXPECT_EQ(0u, v);
    device->getRenderState(RenderState::CullMode, &v);
    EXPECT_EQ(uint32_t(kCullCounterClockwise), v);
    device->getSamplerState(3, SamplerState::MinFilter, &v);
    EXPECT_EQ(uint32_t(kFilterPoint), v);
    Light out;
    // After the reset the light set at index 0 no longer exists, so reading it fails.
    EXPECT_EQ(kErrInvalidCall, device->getLight(0, &out));
    // Seeded with the old texture, so a getter that writes nothing would fail the null check.
    GpuTexture* bound = t;
    device->getTexture(0, &bound);
    EXPECT_EQ(nullptr, bound);
    Viewport vp;
    device->getViewport(&vp);
    EXPECT_EQ(64u, vp.width);
    EXPECT_EQ(48u, vp.height);
    GpuSurface* back = nullptr;
    device->getBackBuffer(0, 0, &back);
    SurfaceDesc desc;
    back->getDesc(&desc);
    EXPECT_EQ(64u, desc.width);
    back->release();
    // A count of 1 is the caller's own reference from makeTexture, the only one left.
    EXPECT_EQ(1u, t->refCount());  // the device let go of the bound texture
    t->release();
}

TEST_F(DeviceTest, ResetSucceedsWhileADefaultPoolTextureLives) {
    GpuTexture* managed = makeTexture(2, 2, {0, 0, 0, 0});
    GpuTexture* rt = nullptr;
    ASSERT_EQ(kOk, device->createTexture(8, 8, 1, kUsageRenderTarget, kFormatX8R8G8B8, kPoolDefault, &rt));
    device->setTexture(0, rt);  // a binding is the device's reference, not the caller's
    PresentParameters pp;
    device->getPresentParameters(&pp);
    EXPECT_EQ(kOk, device->reset(&pp));
    EXPECT_EQ(kOk, device->testCooperativeLevel());
    EXPECT_EQ(1u, rt->refCount());  // the binding went with the reset; the caller's stays
    LockedRect lr;
    EXPECT_EQ(kOk, rt->lockRect(0, &lr, nullptr, 0));  // still usable
    rt->unlockRect(0);
    EXPECT_EQ(kOk, managed->lockRect(0, &lr, nullptr, kLockReadOnly));  // managed textures survive
    managed->unlockRect(0);
    rt->release();
    managed->release();
}

// simulateDeviceLoss(false) puts the device in a lost state where even reset fails, and
// simulateDeviceLoss(true) moves it to the state where reset succeeds. Presents fail in both
// states.
TEST_F(DeviceTest, SimulatedLossRunsTheLostAndResetPaths) {
    PresentParameters pp;
    device->getPresentParameters(&pp);
    EXPECT_EQ(kOk, device->present(nullptr, nullptr, 0));
    device->simulateDeviceLoss(false);
    EXPECT_EQ(kErrDeviceLost, device->testCooperativeLevel());
    EXPECT_EQ(kErrDeviceLost, device->present(nullptr, nullptr, 0));
    EXPECT_EQ(kErrDeviceLost, device->reset(&pp));
    device->simulateDeviceLoss(true);
    EXPECT_EQ(kErrDeviceNotReset, device->testCooperativeLevel());
    EXPECT_EQ(kErrDeviceLost, device->present(nullptr, nullptr, 0));
    EXPECT_EQ(kOk, device->reset(&pp));
    EXPECT_EQ(kOk, device->testCooperativeLevel());
    EXPECT_EQ(kOk, device->present(nullptr, nullptr, 0));
    // Only the first and last presents posted frames; the three refused ones posted nothing.
    EXPECT_EQ(2u, device->getFrameMailbox()->postedCount());
}

TEST_F(DeviceTest, PresentLeavesTheFrameInTheMailboxWithoutWaiting) {
    auto mailbox = device->getFrameMailbox();
    EXPECT_EQ(nullptr, mailbox->take());
    std::vector<uint64_t> sunk;
    device->setFrameSink([&sunk](const std::shared_ptr<const Frame>& f) { sunk.push_back(f->sequence); });
    // The clear colour has zero alpha, but the frame reads it back with alpha 0xFF.
    device->clear(0, nullptr, kClearTarget, 0x00123456u, 1, 0);
    ASSERT_EQ(kOk, device->beginScene());
    // Nesting beginScene and presenting inside a scene are both refused.
    EXPECT_EQ(kErrInvalidCall, device->beginScene());
    EXPECT_EQ(kErrInvalidCall, device->present(nullptr, nullptr, 0));
    ASSERT_EQ(kOk, device->endScene());
    ASSERT_EQ(kOk, device->present(nullptr, nullptr, 0));
    ASSERT_EQ(kOk, device->present(nullptr, nullptr, 0));  // replaces the unread frame
    auto frame = mailbox->take();
    ASSERT_NE(nullptr, frame);
    // Sequence 2 shows the mailbox keeps only the newest frame: the second present replaced frame
    // 1.
    EXPECT_EQ(2u, frame->sequence);
    EXPECT_EQ(32u, frame->width);
    // Index 5 * 32 + 7 is pixel (7, 5) of the 32-wide frame.
    EXPECT_EQ(0xFF123456u, frame->pixels[5 * 32 + 7]);
    // take empties the mailbox, yet latest still returns the frame last posted.
    EXPECT_EQ(nullptr, mailbox->take());
    EXPECT_EQ(frame, mailbox->latest());
    EXPECT_EQ((std::vector<uint64_t>{1, 2}), sunk);  // the sink sees every frame
    // The sink captures `sunk` by reference, so it is cleared before that vector goes out of
    // scope.
    device->setFrameSink({});
}

// Frames nobody holds any more are filled again: a steady stream of presents allocates nothing,
// and a frame a reader still holds is never overwritten.
TEST_F(DeviceTest, PresentReusesFramesOnceNobodyHoldsThem) {
    auto mailbox = device->getFrameMailbox();
    device->clear(0, nullptr, kClearTarget, 0x00ABCDEFu, 1, 0);
    ASSERT_EQ(kOk, device->present(nullptr, nullptr, 0));
    // Holding the first frame keeps its pixel buffer alive; its address is what must never show up
    // again below.
    std::shared_ptr<const Frame> held = mailbox->latest();
    const uint32_t* heldPixels = held->pixels.data();
    device->clear(0, nullptr, kClearTarget, 0x00123456u, 1, 0);
    std::set<const uint32_t*> storage;
    // Eight presents record the address of each frame's buffer, so reuse shows as repeated
    // addresses.
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(kOk, device->present(nullptr, nullptr, 0));
        storage.insert(mailbox->latest()->pixels.data());
    }
    EXPECT_EQ(0u, storage.count(heldPixels));
    EXPECT_EQ(0xFFABCDEFu, held->pixels[0]);
    // With one frame held, at most two other buffers circulate, because each `latest()` result is
    // dropped at once.
    EXPECT_LE(storage.size(), 2u);
    EXPECT_EQ(0xFF123456u, mailbox->latest()->pixels[0]);
}

// A surface other than the back buffer is presented as if copied there first, alpha dropped,
// while the back buffer keeps its pixels.
TEST_F(DeviceTest, PresentSurfaceMakesTheFrameFromThatSurfaceAlone) {
    auto mailbox = device->getFrameMailbox();
    device->clear(0, nullptr, kClearTarget, 0x00111111u, 1, 0);
    GpuTexture* rt = nullptr;
    ASSERT_EQ(kOk, device->createTexture(32, 32, 1, kUsageRenderTarget, kFormatA8R8G8B8, kPoolDefault, &rt));
    GpuSurface* surface = nullptr;
    ASSERT_EQ(kOk, rt->getSurfaceLevel(0, &surface));
    // The texels are written straight into the surface's image, without a lock; their zero alpha
    // must come out as 0xFF.
    surface->image()->texels.assign(32 * 32, 0x00ABCDEFu);
    // The texel at (4, 3) carries alpha 0x80 and is the top-left of `part`.
    surface->image()->texels[3 * 32 + 4] = 0x80102030u;
    // The rectangle is left, top, right, bottom, so `part` spans 8 x 6 texels starting at (4, 3).
    // In the whole case the corner is texel (0, 0), and in both cases the last pixel is an
    // unmarked texel.
    const IntRect part{4, 3, 12, 9};
    struct Case {
        const char* name;
        const IntRect* source;
        uint32_t width, height, corner;
    } cases[] = {{"whole", nullptr, 32, 32, 0xFFABCDEFu}, {"part", &part, 8, 6, 0xFF102030u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(kOk, device->presentSurface(surface, c.source, nullptr, 0));
        auto frame = mailbox->take();
        ASSERT_NE(nullptr, frame);
        EXPECT_EQ(c.width, frame->width);
        EXPECT_EQ(c.height, frame->height);
        EXPECT_EQ(c.corner, frame->pixels[0]);
        EXPECT_EQ(0xFFABCDEFu, frame->pixels.back());
    }
    EXPECT_EQ(0xFF111111u, pixel(0, 0));  // the back buffer as it was
    // A null surface is refused.
    EXPECT_EQ(kErrInvalidCall, device->presentSurface(nullptr, nullptr, nullptr, 0));
    surface->release();
    rt->release();
}

TEST_F(DeviceTest, SetRenderTargetTakesOnlyRenderTargetsAndResetsTheViewport) {
    GpuTexture* rt = nullptr;
    ASSERT_EQ(kOk, device->createTexture(20, 10, 1, kUsageRenderTarget, kFormatX8R8G8B8, kPoolDefault, &rt));
    GpuTexture* plain = makeTexture(1, 1, {0});
    GpuSurface* rtLevel = nullptr;
    GpuSurface* plainLevel = nullptr;
    rt->getSurfaceLevel(0, &rtLevel);
    plain->getSurfaceLevel(0, &plainLevel);
    // The level of a texture made without kUsageRenderTarget is refused, as is null.
    EXPECT_EQ(kErrInvalidCall, device->setRenderTarget(0, plainLevel));
    EXPECT_EQ(kErrInvalidCall, device->setRenderTarget(0, nullptr));
    // Fields run x, y, width, height, then the depth range, as the 21-wide refusal below confirms.
    const Viewport small{1, 1, 4, 4, 0, 1};
    device->setViewport(&small);
    // Setting a target replaces the 4 x 4 viewport with one covering the whole 20 x 10 target at
    // the origin.
    ASSERT_EQ(kOk, device->setRenderTarget(0, rtLevel));
    Viewport vp;
    device->getViewport(&vp);
    EXPECT_EQ(0u, vp.x);
    EXPECT_EQ(20u, vp.width);
    EXPECT_EQ(10u, vp.height);
    const Viewport tooWide{0, 0, 21, 10, 0, 1};
    // Viewports are bounded by the current target: a width of 21 exceeds 20.
    EXPECT_EQ(kErrInvalidCall, device->setViewport(&tooWide));
    GpuSurface* back = nullptr;
    device->getBackBuffer(0, 0, &back);
    // The back buffer is made the target again before the test's references are dropped.
    device->setRenderTarget(0, back);
    back->release();
    plainLevel->release();
    rtLevel->release();
    plain->release();
    rt->release();
}

TEST_F(DeviceTest, LocksAreExclusiveAndUpdateSurfaceCopiesSystemMemory) {
    GpuSurface* staging = nullptr;
    ASSERT_EQ(kOk, device->createOffscreenPlainSurface(4, 2, kFormatA8R8G8B8, kPoolSystemMem, &staging));
    LockedRect lr;
    ASSERT_EQ(kOk, staging->lockRect(&lr, nullptr, 0));
    // A pitch of 16 bytes is 4 pixels of 4 bytes each, with no padding.
    EXPECT_EQ(16, lr.pitch);
    // A second lock of a surface that is already locked is refused.
    EXPECT_EQ(kErrInvalidCall, staging->lockRect(&lr, nullptr, 0));
    // With 4 words per row, word 4 + 3 is row 1, column 3, which is the texel read back through
    // row(1)[3] after the copy.
    static_cast<uint32_t*>(lr.bits)[4 + 3] = 0x11223344u;
    GpuTexture* movie = nullptr;
    ASSERT_EQ(kOk, device->createTexture(4, 2, 1, kUsageRenderTarget, kFormatA8R8G8B8, kPoolDefault, &movie));
    GpuSurface* level = nullptr;
    movie->getSurfaceLevel(0, &level);
    EXPECT_EQ(kErrInvalidCall, device->updateSurface(staging, nullptr, level, nullptr));  // still locked
    ASSERT_EQ(kOk, staging->unlockRect());
    // Unlocking twice is refused.
    EXPECT_EQ(kErrInvalidCall, staging->unlockRect());
    ASSERT_EQ(kOk, device->updateSurface(staging, nullptr, level, nullptr));
    EXPECT_EQ(0x11223344u, level->image()->row(1)[3]);
    EXPECT_EQ(kErrInvalidCall, device->updateSurface(level, nullptr, staging, nullptr));  // wrong pools
    level->release();
    movie->release();
    staging->release();
}

// A worker creates, fills, unbinds and releases managed textures while the main thread draws 300
// full-target quads from a 1 x 1 opaque green texture.
TEST_F(DeviceTest, TexturesMadeOnAnotherThreadWhileDrawingStayConsistent) {
    std::atomic<bool> stop{false};
    std::atomic<int> made{0};
    std::thread worker([&] {
        for (int i = 0; i < 300 && !stop; ++i) {
            GpuTexture* t = nullptr;
            if (device->createTexture(16, 16, 1, 0, kFormatA8R8G8B8, kPoolManaged, &t) == kOk) {
                LockedRect lr;
                t->lockRect(0, &lr, nullptr, 0);
                static_cast<uint32_t*>(lr.bits)[0] = 0xFFFFFFFFu;
                t->unlockRect(0);
                // Only stage 1 is unbound, which leaves the main thread's stage-0 texture in
                // place.
                device->setTexture(1, nullptr);
                t->release();
                ++made;
            }
        }
    });
    GpuTexture* t = makeTexture(1, 1, {0xFF00FF00u});
    spriteStates(true);
    device->setTexture(0, t);
    for (int i = 0; i < 300; ++i) {
        // The quad spans the whole 32 x 32 target at 1:1, so each pixel takes the single texel
        // modulated by white.
        quad(-0.5f, -0.5f, 31.5f, 31.5f, 0, 0, 1, 1);
    }
    worker.join();
    // Every one of the worker's 300 creations must have succeeded while drawing went on.
    EXPECT_EQ(300, made.load());
    EXPECT_EQ(0xFF00FF00u, pixel(10, 10));
    t->release();
}

// The frame of a surface is the device's own: another thread reads it whole while the surface is
// drawn again for the next frame (ThreadSanitizer builds see any sharing).
TEST_F(DeviceTest, PresentedFramesStayAsPresentedWhileTheSurfaceIsDrawnAgain) {
    GpuTexture* rt = nullptr;
    ASSERT_EQ(kOk, device->createTexture(32, 32, 1, kUsageRenderTarget, kFormatX8R8G8B8, kPoolDefault, &rt));
    GpuSurface* surface = nullptr;
    ASSERT_EQ(kOk, rt->getSurfaceLevel(0, &surface));
    ASSERT_EQ(kOk, device->setRenderTarget(0, surface));
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::shared_ptr<const Frame>> handed;
    bool done = false;
    // The sink runs on the presenting thread; it only queues the frame under the lock and wakes
    // the reader.
    device->setFrameSink([&](const std::shared_ptr<const Frame>& frame) {
        std::lock_guard<std::mutex> guard(lock);
        handed.push_back(frame);
        wake.notify_one();
    });
    int mixed = 0, read = 0;
    std::thread reader([&] {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            // The reader sleeps until a frame is queued or `done` is set, and it returns only when
            // `done` is set and the queue is empty, so every frame is scanned.
            wake.wait(guard, [&] { return done || !handed.empty(); });
            if (handed.empty()) {
                return;
            }
            std::shared_ptr<const Frame> frame = std::move(handed.front());
            handed.pop_front();
            // The lock is released while scanning, so presents and clears of the surface run at
            // the same time as the read.
            guard.unlock();
            // Clear n writes colour n into the blue channel, and the frame forces alpha to 0xFF. A
            // fresh device numbers its presents from 1, so sequence n matches clear n; for n =
            // 200, every pixel must be 0xFF0000C8.
            const uint32_t expected = 0xFF000000u | uint32_t(frame->sequence);
            for (const uint32_t p : frame->pixels) {
                mixed += p != expected ? 1 : 0;
            }
            ++read;
            // The frame is dropped before relocking, so the device may fill that storage again for
            // a later present.
            frame.reset();
            guard.lock();
        }
    });
    for (uint32_t n = 1; n <= 200; ++n) {
        device->clear(0, nullptr, kClearTarget, n, 1, 0);
        ASSERT_EQ(kOk, device->presentSurface(surface, nullptr, nullptr, 0));
    }
    {
        // `done` is set under the lock, so the reader's wait predicate cannot miss it.
        std::lock_guard<std::mutex> guard(lock);
        done = true;
    }
    wake.notify_one();
    reader.join();
    // The sink captures locals by reference and is removed before they go away.
    device->setFrameSink({});
    EXPECT_EQ(200, read);
    EXPECT_EQ(0, mixed);
    surface->release();
    rt->release();
}

}  // namespace
}  // namespace Platform::Gpu::Test
