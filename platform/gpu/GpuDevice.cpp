#include "platform/gpu/GpuDevice.h"

#include <cstring>
#include <new>

#include "platform/gpu/GpuDeviceSupport.h"
#include "platform/gpu/SpanWriter.h"

namespace Platform::Gpu {

using namespace DeviceSupport;

namespace {

// A back buffer size and format this device presents.
bool validPresentParameters(const PresentParameters& p) {
    return validSize(p.backBufferWidth, p.backBufferHeight) && p.backBufferFormat == kFormatX8R8G8B8;
}

}  // namespace

// The focus window and behaviour flags change nothing here: frames go to the mailbox (and the
// sink), and all vertex work is done in software anyway.
GpuDevice::GpuDevice(WindowHandle /*focusWindow*/, uint32_t /*behaviourFlags*/, const PresentParameters& parameters)
    : parameters_(parameters), mailbox_(std::make_shared<FrameMailbox>()) {
    createBackBuffer();
    resetStateToDefaults();
}

GpuDevice::~GpuDevice() {
    drawRecordNow(false);
    flushHeld();
    captureWriter_.offerLast(mailbox_->latest());
    releaseBindings();
    safeRelease(renderTarget_);
    safeRelease(backBuffer_);
}

// Bindings are the device's own references, not the caller's.
void GpuDevice::releaseBindings() {
    stateChanging();
    for (GpuTexture*& texture : textures_) {
        safeRelease(texture);
    }
    unbindStream();
}

void GpuDevice::createBackBuffer() {
    auto image =
        std::make_shared<PixelImage>(parameters_.backBufferWidth, parameters_.backBufferHeight, kFormatX8R8G8B8);
    backBuffer_ = new GpuSurface(std::move(image), kUsageRenderTarget, kPoolDefault);
}

void GpuDevice::setViewportToTarget() {
    const PixelImage& image = *renderTarget_->pixels();
    viewport_ = Viewport{0, 0, image.width, image.height, 0.0f, 1.0f};
    scissor_ = wholeImage(image);
}

Result GpuDevice::testCooperativeLevel() {
    Lock lock(mutex_);
    switch (loss_) {
        case LossState::Lost:
            return kErrDeviceLost;
        case LossState::NotReset:
            return kErrDeviceNotReset;
        default:
            return kOk;
    }
}

Result GpuDevice::reset(PresentParameters* parameters) {
    Lock lock(mutex_);
    if (parameters == nullptr || !validPresentParameters(*parameters)) {
        return kErrInvalidCall;
    }
    if (loss_ == LossState::Lost) {
        return kErrDeviceLost;
    }
    drawRecordNow(false);
    last_.reset();  // the old back buffer goes
    lastPosted_.reset();
    history_.forget();
    lastReusable_ = false;
    frameAtOnce_ = false;
    releaseBindings();  // they go first, after the draws held from them
    // Default-pool resources (textures, vertex buffers) that are still alive survive a reset here. The platform this
    // device stands in for refused the reset until they were all released, but the movie player
    // keeps its picture texture for the whole movie: a strict reset would fail at every attempt
    // and freeze the screen until the movie ended.
    parameters_ = *parameters;
    inScene_ = false;
    safeRelease(renderTarget_);
    safeRelease(backBuffer_);
    try {
        createBackBuffer();
    } catch (const std::bad_alloc&) {
        loss_ = LossState::NotReset;
        backBuffer_ =
            new GpuSurface(std::make_shared<PixelImage>(1, 1, kFormatX8R8G8B8), kUsageRenderTarget, kPoolDefault);
        renderTarget_ = backBuffer_;
        backBuffer_->addRef();
        setViewportToTarget();
        return kErrOutOfMemory;
    }
    resetStateToDefaults();
    loss_ = LossState::Operational;
    return kOk;
}

Result GpuDevice::present(const IntRect* source, const IntRect* destination, WindowHandle overrideWindow) {
    Lock lock(mutex_);
    flushHeld();
    const std::optional<IntRect> changed = finishFrame(backBuffer_->pixels());
    return presentImage(*backBuffer_->pixels(), source, destination, overrideWindow, changed);
}

Result GpuDevice::presentSurface(GpuSurface* surface, const IntRect* source, const IntRect* destination,
                                 WindowHandle overrideWindow) {
    Lock lock(mutex_);
    flushHeld();
    if (surface == nullptr || surface->pixels() == nullptr || !isColorFormat(surface->pixels()->format)) {
        lastPosted_.reset();
        history_.forget();
        return kErrInvalidCall;
    }
    const std::optional<IntRect> changed = finishFrame(surface->pixels());
    return presentImage(*surface->pixels(), source, destination, overrideWindow, changed);
}

Result GpuDevice::presentImage(const PixelImage& image, const IntRect* source, const IntRect* destination,
                               WindowHandle overrideWindow, const std::optional<IntRect>& changed) {
    std::shared_ptr<const Frame> last = std::move(lastPosted_);
    IntRect area = wholeImage(image);
    if (source != nullptr) {
        area = intersect(area, *source);
    }
    if (loss_ != LossState::Operational || inScene_ || isEmpty(area)) {
        history_.forget();  // the image may have changed since the last frame shown
        return loss_ != LossState::Operational ? kErrDeviceLost : kErrInvalidCall;
    }
    const bool unchanged = changed.has_value() && isEmpty(*changed);
    const uint64_t picture = history_.presented(&image, area, changed);
    const uint64_t sequence = frameSequence_ + 1;
    // A frame over the pixels the last one showed, shown the same way, is that frame again: the
    // copy would give the same words. A frame whose number a capture asks for is made all the same.
    const bool shownAlike =
        last != nullptr && area == lastPostedArea_ && last->overrideWindow == overrideWindow &&
        (destination != nullptr ? last->hasDestination && last->destination == *destination : !last->hasDestination);
    if (unchanged && shownAlike && !captureWriter_.capture().wants(sequence)) {
        ++frameSequence_;
        lastPosted_ = last;
        if (sink_) {
            sink_(last);
        }
        mailbox_->post(std::move(last));
        return kOk;
    }
    const uint32_t width = uint32_t(area.right - area.left), height = uint32_t(area.bottom - area.top);
    // The last frame shown, when nobody reads it any more, already holds all but what changed
    // since: a frame from the pool is at least two pictures old, and a movie changing every few
    // frames would have it copied whole every time.
    std::shared_ptr<Frame> frame;
    if (last != nullptr && last->width == width && last->height == height) {
        frame = mailbox_->reclaim(last);
    }
    if (frame == nullptr) {
        frame = framePool_.acquire(width, height);
    }
    // Only what changed since the picture the frame holds, with the copy writer of the span
    // writers: opaque, whole blocks at a time.
    const IntRect rows = history_.toCopy(frame->picture);
    if (!isEmpty(rows)) {
        Raster::SpanContext opaque;
        opaque.keepMask = 0xFF000000u;
        const Raster::SpanWrite copy =
            Raster::chooseSpanWrite(Raster::BlendKind::Copy, Raster::TestKind::None, rasterizer_.spanWriter());
        copy(opaque, image.row(uint32_t(area.top + rows.top)) + area.left + rows.left, image.width, 0,
             frame->pixels.data() + size_t(rows.top) * frame->width + size_t(rows.left), frame->width,
             rows.right - rows.left, rows.bottom - rows.top);
    }
    frame->picture = picture;
    frame->sequence = ++frameSequence_;
    // Set whether the frame is new or filled again.
    frame->hasDestination = destination != nullptr;
    frame->destination = destination != nullptr ? *destination : IntRect{};
    frame->overrideWindow = overrideWindow;
    lastPosted_ = frame;
    lastPostedArea_ = area;
    captureWriter_.offer(frame);
    if (sink_) {
        sink_(frame);
    }
    mailbox_->post(std::move(frame));
    return kOk;
}

Result GpuDevice::getPresentParameters(PresentParameters* out) {
    Lock lock(mutex_);
    return copyOut(out, parameters_);
}

Result GpuDevice::getBackBuffer(uint32_t swapChain, uint32_t index, GpuSurface** out) {
    Lock lock(mutex_);
    if (swapChain != 0 || index != 0 || out == nullptr) {
        return kErrInvalidCall;
    }
    handOut(backBuffer_, out);
    return kOk;
}

Result GpuDevice::getRenderTarget(uint32_t index, GpuSurface** out) {
    Lock lock(mutex_);
    if (index != 0 || out == nullptr) {
        return kErrInvalidCall;
    }
    handOut(renderTarget_, out);
    return kOk;
}

Result GpuDevice::setRenderTarget(uint32_t index, GpuSurface* surface) {
    Lock lock(mutex_);
    SurfaceDesc desc;
    if (index != 0 || surface == nullptr || surface->getDesc(&desc) < 0 || !(desc.usage & kUsageRenderTarget)) {
        return kErrInvalidCall;
    }
    if (surface != renderTarget_) {
        leaveTarget(surface);
    }
    stateChanging();
    bind(renderTarget_, surface);
    setViewportToTarget();  // a new target resets the viewport and the scissor rectangle
    return kOk;
}

// Entering a scene that is open or leaving one that is not is refused.
Result GpuDevice::setInScene(bool inScene) {
    Lock lock(mutex_);
    if (inScene_ == inScene) {
        return kErrInvalidCall;
    }
    inScene_ = inScene;
    return kOk;
}

Result GpuDevice::beginScene() { return setInScene(true); }

Result GpuDevice::endScene() { return setInScene(false); }

IntRect GpuDevice::clipRect() {
    IntRect area = wholeImage(*renderTarget_->pixels());
    area = intersect(area, IntRect{int32_t(viewport_.x), int32_t(viewport_.y), int32_t(viewport_.x + viewport_.width),
                                   int32_t(viewport_.y + viewport_.height)});
    if (states_.render[size_t(RenderState::ScissorTestEnable)] != 0) {
        area = intersect(area, scissor_);
    }
    return area;
}

Result GpuDevice::clear(uint32_t rectCount, const IntRect* rects, uint32_t flags, uint32_t argb, float z, uint32_t) {
    Lock lock(mutex_);
    if (flags == 0 || (flags & ~uint32_t(kClearTarget | kClearZBuffer | kClearStencil)) != 0 ||
        (rectCount > 0 && rects == nullptr)) {
        return kErrInvalidCall;
    }
    flushHeld();
    // The depth buffer is D16 without stencil.
    if ((flags & kClearStencil) != 0 || ((flags & kClearZBuffer) != 0 && !parameters_.enableAutoDepthStencil)) {
        return kErrInvalidCall;
    }
    const IntRect area = clipRect();
    std::vector<uint16_t>* depth = (flags & kClearZBuffer) != 0 ? depthBuffer() : nullptr;
    // A depth buffer no draw has written since it was wholly cleared to this value needs no
    // clearing: 2-D frames (which neither test nor write depth) clear it once, not every frame.
    if (depth != nullptr && depthUniform_ && depthUniformValue_ == depthValue(z)) {
        depth = nullptr;
    }
    bool target = (flags & kClearTarget) != 0;
    if (target && recordingTarget()) {
        const uint32_t colour = renderTarget_->pixels()->hasAlpha() ? argb : (argb | 0xFF000000u);
        for (uint32_t i = 0; i < std::max(rectCount, 1u); ++i) {
            const IntRect r = rectCount == 0 ? area : intersect(area, rects[i]);
            if (r.right > r.left) {
                record_.fill(r, colour);
            }
        }
        target = false;
    } else if (target) {
        renderTarget_->pixels()->changed();
    }
    if (target || depth != nullptr) {
        if (rectCount == 0) {
            clearArea(area, target, argb, depth, z);
        }
        for (uint32_t i = 0; i < rectCount; ++i) {
            clearArea(intersect(area, rects[i]), target, argb, depth, z);
        }
    }
    if (depth != nullptr) {
        const IntRect whole = wholeImage(*renderTarget_->pixels());
        depthUniform_ = rectCount == 0 && area == whole;
        depthUniformValue_ = depthValue(z);
    }
    return kOk;
}

Result GpuDevice::setViewport(const Viewport* viewport) {
    Lock lock(mutex_);
    if (viewport == nullptr) {
        return kErrInvalidCall;
    }
    const PixelImage& image = *renderTarget_->pixels();
    if (uint64_t(viewport->x) + viewport->width > image.width ||
        uint64_t(viewport->y) + viewport->height > image.height || viewport->width == 0 || viewport->height == 0) {
        return kErrInvalidCall;
    }
    stateChanging();
    viewport_ = *viewport;
    return kOk;
}

Result GpuDevice::getViewport(Viewport* out) {
    Lock lock(mutex_);
    return copyOut(out, viewport_);
}

Result GpuDevice::setScissorRect(const IntRect* rect) {
    Lock lock(mutex_);
    if (rect == nullptr || rect->left > rect->right || rect->top > rect->bottom) {
        return kErrInvalidCall;
    }
    stateChanging();
    scissor_ = *rect;
    return kOk;
}

Result GpuDevice::getScissorRect(IntRect* out) {
    Lock lock(mutex_);
    return copyOut(out, scissor_);
}

void GpuDevice::setFrameSink(FrameSink sink) {
    Lock lock(mutex_);
    sink_ = std::move(sink);
}

void GpuDevice::simulateDeviceLoss(bool resettable) {
    Lock lock(mutex_);
    drawRecordNow(false);
    lastReusable_ = false;
    flushHeld();
    loss_ = resettable ? LossState::NotReset : LossState::Lost;
}

GpuDevice::LossState GpuDevice::lossState() {
    Lock lock(mutex_);
    return loss_;
}

void GpuDevice::setDirectPathEnabled(bool enabled) {
    Lock lock(mutex_);
    drawRecordNow(false);
    stateChanging();
    rasterizer_.setDirectPathEnabled(enabled);
    rasterizer3D_.setFastPathEnabled(enabled);
}

uint64_t GpuDevice::directSpanCount() {
    Lock lock(mutex_);
    return rasterizer_.directSpans() + rasterizer3D_.wideBatches();
}

SpanWriter GpuDevice::setSpanWriter(SpanWriter writer) {
    Lock lock(mutex_);
    drawRecordNow(false);
    stateChanging();
    rasterizer3D_.setSpanWriter(writer);
    return rasterizer_.setSpanWriter(writer);
}

Result GpuSystem::createDevice(uint32_t adapter, uint32_t deviceType, WindowHandle focusWindow, uint32_t behaviourFlags,
                               PresentParameters* parameters, GpuDevice** out) {
    if (out == nullptr || parameters == nullptr || adapter != 0 || deviceType != kDeviceHal ||
        !validPresentParameters(*parameters) || parameters->backBufferCount > 1) {
        return kErrInvalidCall;
    }
    return allocate([&] { *out = new GpuDevice(focusWindow, behaviourFlags, *parameters); });
}

GpuSystem* createGpuSystem(uint32_t) { return new (std::nothrow) GpuSystem(); }

}  // namespace Platform::Gpu
