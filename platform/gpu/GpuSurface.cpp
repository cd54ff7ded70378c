/*
 * Wraps a shared pixel image with its usage and pool, and gives callers a lock over it guarded by
 * an atomic flag. Locking first writes any draws the device holds back for this surface. The
 * image's generation moves on at both lock and unlock.
 */
#include "platform/gpu/GpuSurface.h"

namespace Platform::Gpu {

GpuSurface::GpuSurface(std::shared_ptr<PixelImage> image, uint32_t usage, uint32_t pool)
    : image_(std::move(image)), usage_(usage), pool_(pool) {}

Result GpuSurface::getDesc(SurfaceDesc* out) const {
    if (out == nullptr) {
        return kErrInvalidCall;
    }
    *out = SurfaceDesc{image_->format, usage_, pool_, image_->width, image_->height};
    return kOk;
}

// The flags argument is ignored. A rectangle must be non-empty and inside the image: (2,3)-(5,4)
// points bits at row 3, pixel 2, with the pitch of a whole row.
Result GpuSurface::lockRect(LockedRect* out, const IntRect* rect, uint32_t) {
    if (out == nullptr) {
        return kErrInvalidCall;
    }
    int32_t x = 0;
    int32_t y = 0;
    if (rect != nullptr) {
        if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(image_->width) ||
            rect->bottom > int32_t(image_->height) || rect->left >= rect->right || rect->top >= rect->bottom) {
            return kErrInvalidCall;
        }
        x = rect->left;
        y = rect->top;
    }
    // Held draws are written before the caller sees the pixels, and before the flag is set, since
    // a locked target is drawn at once.
    flushHeldDraws();
    bool expected = false;
    // A second lock fails while the first is held.
    if (!locked_.compare_exchange_strong(expected, true)) {
        return kErrInvalidCall;
    }
    image_->changed();
    out->pitch = int32_t(image_->pitchBytes());
    out->bits = image_->row(uint32_t(y)) + x;
    return kOk;
}

// Unlocking a surface that is not locked fails.
Result GpuSurface::unlockRect() {
    bool expected = true;
    if (!locked_.compare_exchange_strong(expected, false)) {
        return kErrInvalidCall;
    }
    image_->changed();
    return kOk;
}

}  // namespace Platform::Gpu
