#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuDeviceSupport.h"

namespace Platform::Gpu {

using namespace DeviceSupport;

bool GpuDevice::recordingTarget() {
    if (recording_) {
        return true;
    }
    if (!recordingEnabled_ || frameAtOnce_ || renderTarget_->isLocked()) {
        return false;  // a locked target's pixels may be read or written before the unlock
    }
    flushHeld();  // no held draw is left behind the record
    record_.begin(renderTarget_->pixels());
    markRecorded(renderTarget_);
    recording_ = true;
    return true;
}

void GpuDevice::markRecorded(GpuSurface* surface) {
    if (surface->pendingDraws() != this) {
        surface->addRef();
        surface->setPendingDraws(this);
        recordedSurfaces_.push_back(surface);
    }
}

void GpuDevice::releaseRecordedSurfaces() {
    for (GpuSurface*& surface : recordedSurfaces_) {
        surface->setPendingDraws(nullptr);
        safeRelease(surface);
    }
    recordedSurfaces_.clear();
    recording_ = false;
}

void GpuDevice::drawRecordNow(bool restAtOnce) {
    if (!recording_) {
        return;
    }
    record_.target()->changed();
    record_.carryOut(rasterizer_);
    releaseRecordedSurfaces();
    record_.reset();
    frameAtOnce_ = restAtOnce;
}

bool GpuDevice::finishFrame(const std::shared_ptr<PixelImage>& presented) {
    const bool whole = recording_ && record_.target() == presented && record_.selfContained();
    const bool unchanged = whole && lastReusable_ &&
                           presented->generation.load(std::memory_order_acquire) == lastGeneration_ &&
                           record_.sameAs(last_);
    if (unchanged) {
        releaseRecordedSurfaces();
        ++framesReused_;
    } else if (recording_) {
        record_.target()->changed();
        record_.carryOut(rasterizer_);
        releaseRecordedSurfaces();
    }
    lastReusable_ = whole;
    lastGeneration_ = presented->generation.load(std::memory_order_acquire);
    last_.swap(record_);
    record_.reset();
    frameAtOnce_ = false;
    return unchanged;
}

uint64_t GpuDevice::framesReused() {
    Lock lock(mutex_);
    return framesReused_;
}

void GpuDevice::setFrameRecordingEnabled(bool enabled) {
    Lock lock(mutex_);
    drawRecordNow(false);
    recordingEnabled_ = enabled;
    lastReusable_ = false;
}

}  // namespace Platform::Gpu
