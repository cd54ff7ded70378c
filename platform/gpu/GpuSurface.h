#pragma once
// A two-dimensional pixel surface: the back buffer, a level of a texture, or an off-screen plain
// surface. The pixels are shared with the texture the surface belongs to.
#include <atomic>
#include <memory>

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/PendingDraws.h"
#include "platform/gpu/PixelImage.h"

namespace Platform::Gpu {

class GpuSurface : public GpuObject {
public:
    GpuSurface(std::shared_ptr<PixelImage> image, uint32_t usage, uint32_t pool);

    virtual Result getDesc(SurfaceDesc* out) const;
    // Locks the whole surface (a rectangle, when given, selects where `bits` points).
    virtual Result lockRect(LockedRect* out, const IntRect* rect, uint32_t flags);
    virtual Result unlockRect();
    virtual bool isLocked() const { return locked(); }
    // The device's own reading of it, made at every draw: no virtual call.
    bool locked() const { return locked_.load(); }

    // Access to the pixels from outside the device, with every draw held back from them written
    // first. The caller may write them, so their generation moves on.
    const std::shared_ptr<PixelImage>& image() const {
        flushHeldDraws();
        image_->changed();
        return image_;
    }
    // The device's own access, which knows what it holds back: nothing is written first.
    const std::shared_ptr<PixelImage>& pixels() const { return image_; }
    // The device holding draws that read or write this surface (null when none), which image()
    // and lockRect() ask to write them. Set and cleared by that device under its lock.
    void setPendingDraws(PendingDraws* pending) { pending_.store(pending, std::memory_order_release); }
    PendingDraws* pendingDraws() const { return pending_.load(std::memory_order_acquire); }

private:
    void flushHeldDraws() const {
        if (PendingDraws* pending = pending_.load(std::memory_order_acquire)) {
            pending->flushHeldDraws();
        }
    }

    std::shared_ptr<PixelImage> image_;
    std::atomic<PendingDraws*> pending_{nullptr};
    uint32_t usage_;
    uint32_t pool_;
    std::atomic<bool> locked_{false};
};

}  // namespace Platform::Gpu
