#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuDeviceSupport.h"

#include <algorithm>

namespace Platform::Gpu {

using namespace DeviceSupport;

bool GpuDevice::recordingTarget() {
    if (recording_ && record_.full()) {
        drawRecordNow(false);
    }
    if (recording_) {
        return record_.target() == renderTarget_->pixels();  // else another target's record waits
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

void GpuDevice::leaveTarget(GpuSurface* next) {
    if (!recording_ || record_.target() == next->pixels()) {
        return;
    }
    // A record into the last frame's target that begins with a clear of all of it may still be
    // presented as it stands, or drawn only where it changed: it waits while other targets are
    // drawn (at once), unless the next target is a texture it reads.
    if (!record_.selfContained() || record_.target() != last_.target() ||
        std::find(recordedSurfaces_.begin(), recordedSurfaces_.end(), next) != recordedSurfaces_.end()) {
        drawRecordNow(false);
    }
}

bool GpuDevice::recordFirst() const {
    if (!recording_) {
        return false;
    }
    const PixelImage* target = record_.target().get();
    return renderTarget_->pixels().get() == target ||
           (textures_[0] != nullptr && textures_[0]->pixels().get() == target);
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

std::optional<IntRect> GpuDevice::finishFrame(const std::shared_ptr<PixelImage>& presented) {
    const bool whole = recording_ && record_.target() == presented && record_.selfContained();
    // Where the pixels can differ from what the last record left, when the target still holds that.
    std::optional<IntRect> changed;
    if (whole && lastReusable_ && presented->generation.load(std::memory_order_acquire) == lastGeneration_) {
        changed = record_.changedArea(last_);
    }
    const bool unchanged = changed.has_value() && isEmpty(*changed);
    if (unchanged) {
        releaseRecordedSurfaces();
        ++framesReused_;
    } else if (recording_) {
        record_.target()->changed();
        if (changed.has_value()) {
            record_.carryOut(rasterizer_, *changed, pipelineVersion_);
            ++framesPartlyDrawn_;
        } else {
            record_.carryOut(rasterizer_);
        }
        releaseRecordedSurfaces();
    }
    lastReusable_ = whole;
    lastGeneration_ = presented->generation.load(std::memory_order_acquire);
    last_.swap(record_);
    record_.reset();
    frameAtOnce_ = false;
    return changed;
}

uint64_t GpuDevice::framesReused() {
    Lock lock(mutex_);
    return framesReused_;
}

uint64_t GpuDevice::framesPartlyDrawn() {
    Lock lock(mutex_);
    return framesPartlyDrawn_;
}

void GpuDevice::setFrameRecordingEnabled(bool enabled) {
    Lock lock(mutex_);
    drawRecordNow(false);
    recordingEnabled_ = enabled;
    lastReusable_ = false;
}

}  // namespace Platform::Gpu
