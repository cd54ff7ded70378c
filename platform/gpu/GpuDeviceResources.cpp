/*
 * Creates textures, vertex buffers and off-screen plain surfaces after checking their arguments,
 * and copies rectangles of pixels between surfaces. Each create call builds its object inside
 * allocate(), which turns a failed allocation into kErrOutOfMemory. updateSurface takes the device
 * lock and writes held draws before it copies rows directly between the two images.
 */
#include <cstring>

#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuDeviceSupport.h"

namespace Platform::Gpu {

using namespace DeviceSupport;

Result GpuDevice::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                uint32_t pool, GpuTexture** out) {
    // Only one level, no usage bits other than render-target and dynamic, and a render-target
    // texture only in the default pool.
    if (out == nullptr || !validSize(width, height) || levels != 1 || !isColorFormat(format) || pool > kPoolSystemMem ||
        (usage & ~uint32_t(kUsageRenderTarget | kUsageDynamic)) != 0 ||
        ((usage & kUsageRenderTarget) != 0 && pool != kPoolDefault)) {
        return kErrInvalidCall;
    }
    // *out is set only once construction succeeds; on bad_alloc it is left as it was.
    return allocate([&] { *out = new GpuTexture(std::make_shared<PixelImage>(width, height, format), usage, pool); });
}

Result GpuDevice::createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                     GpuVertexBuffer** out) {
    const uint32_t size = vertexSize(fvf);
    // A zero vertex size marks an unknown format; the buffer must hold at least one whole vertex.
    if (out == nullptr || size == 0 || length < size || pool > kPoolSystemMem ||
        (usage & ~uint32_t(kUsageWriteOnly | kUsageDynamic)) != 0) {
        return kErrInvalidCall;
    }
    return allocate([&] { *out = new GpuVertexBuffer(length, usage, fvf, pool); });
}

Result GpuDevice::createOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                              GpuSurface** out) {
    if (out == nullptr || !validSize(width, height) || !isColorFormat(format) || pool > kPoolSystemMem) {
        return kErrInvalidCall;
    }
    return allocate([&] { *out = new GpuSurface(std::make_shared<PixelImage>(width, height, format), 0, pool); });
}

Result GpuDevice::updateSurface(GpuSurface* source, const IntRect* sourceRect, GpuSurface* destination,
                                const IntPoint* destinationPoint) {
    Lock lock(mutex_);
    SurfaceDesc from, to;
    // The copy only goes from system memory to the default pool, between matching formats, with
    // neither surface locked.
    if (source == nullptr || destination == nullptr || source->getDesc(&from) < 0 || destination->getDesc(&to) < 0 ||
        from.pool != kPoolSystemMem || to.pool != kPoolDefault || from.format != to.format || source->isLocked() ||
        destination->isLocked()) {
        return kErrInvalidCall;
    }
    flushHeld();
    // A null rectangle means the whole source; a null point places the area where it was, so
    // (10,20)-(30,25) lands at (10,20).
    const IntRect area = sourceRect != nullptr ? *sourceRect : wholeImage(*source->image());
    const IntPoint at = destinationPoint != nullptr ? *destinationPoint : IntPoint{area.left, area.top};
    const int32_t w = area.right - area.left;
    const int32_t h = area.bottom - area.top;
    // The area must be non-empty and fit both surfaces: for a 20×5 area at (0,0), the destination
    // needs a width of at least 20 and a height of at least 5.
    if (w <= 0 || h <= 0 || area.left < 0 || area.top < 0 || area.right > int32_t(from.width) ||
        area.bottom > int32_t(from.height) || at.x < 0 || at.y < 0 || at.x + w > int32_t(to.width) ||
        at.y + h > int32_t(to.height)) {
        return kErrInvalidCall;
    }
    const PixelImage& src = *source->image();
    PixelImage& dst = *destination->image();
    for (int32_t y = 0; y < h; ++y) {
        // Each row moves w pixels of 4 bytes between the two images' rows, so pitch padding is
        // never copied.
        std::memcpy(dst.row(uint32_t(at.y + y)) + at.x, src.row(uint32_t(area.top + y)) + area.left, size_t(w) * 4);
    }
    return kOk;
}

}  // namespace Platform::Gpu
