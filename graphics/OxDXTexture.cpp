/*
 * Wraps one device texture for the renderer: create or attach stores the texture and copies its
 * level-0 description into the fields, lock and unlock track a single locked_ flag, and
 * onLostDevice and onResetDevice drop and remake default-pool textures from that kept description.
 * Each method that changes the texture or the lock state, apart from the reset hooks that run
 * under the renderer's lock, takes the renderer's device lock. The constructor joins the
 * renderer's registry and the destructor leaves it before releasing.
 */
#include "graphics/OxDXTexture.h"

#include <cstring>

#include "graphics/OxRenderer.h"

namespace Orvex::Graphics {

using namespace Platform::Gpu;

OxDXTexture::OxDXTexture(OxRenderer* renderer) : OxGraphicsObject(renderer) { joinRegistry(); }

// Every change of the device texture or its description holds the renderer's device lock, which
// a reset holds for its whole walk: textures are made and dropped on worker threads.
OxDXTexture::~OxDXTexture() {
    Thread::OxCriticalLock held(getRenderer()->deviceLock());
    leaveRegistry();
    release();
}

// Called by the reset, under the device lock.
void OxDXTexture::onLostDevice() {
    // Only default-pool textures are dropped; the description fields stay, so onResetDevice can
    // make one again with the same size, usage and format.
    if (pool_ == kPoolDefault) {
        if (locked_) {
            unlock(0);
        }
        texture_.reset();
    }
}

void OxDXTexture::onResetDevice() {
    if (pool_ != kPoolDefault) {
        return;
    }
    OxRefPtr<GpuTexture> texture;
    // The remade texture has no contents; if creation fails texture_ stays null and isEmpty
    // reports true until the next create or attach.
    if (getRenderer()->getDevice()->createTexture(width_, height_, 1, usage_, format_, pool_, texture.put()) >= 0) {
        texture_ = std::move(texture);
    }
}

void OxDXTexture::release() {
    Thread::OxCriticalLock held(getRenderer()->deviceLock());
    if (locked_) {
        unlock(0);
    }
    texture_.reset();
    width_ = height_ = format_ = usage_ = 0;
    // An emptied wrapper reports system memory, so onResetDevice never remakes a texture for it.
    pool_ = kPoolSystemMem;
}

int32_t OxDXTexture::create(uint32_t width, uint32_t height, uint32_t format, uint32_t pool) {
    return create(width, height, 0, format, pool);
}

int32_t OxDXTexture::create(uint32_t width, uint32_t height, uint32_t usage, uint32_t format, uint32_t pool) {
    Thread::OxCriticalLock held(getRenderer()->deviceLock());
    release();
    if (getRenderer()->getDevice()->createTexture(width, height, 1, usage, format, pool, texture_.put()) < 0) {
        return -1;
    }
    if (!readDescription()) {
        return -2;
    }
    // The device's description can differ from the request: a different format, usage or pool
    // counts as failure and is released, while a size difference alone gives 1, e.g. asked 100x60
    // and described as 128x64.
    if (format_ != format || usage_ != usage || pool_ != pool) {
        release();
        return -1;
    }
    return width_ == width && height_ == height ? 0 : 1;
}

bool OxDXTexture::readDescription() {
    SurfaceDesc desc;
    if (texture_ == nullptr || texture_->getLevelDesc(0, &desc) < 0) {
        return false;
    }
    width_ = desc.width;
    height_ = desc.height;
    format_ = desc.format;
    usage_ = desc.usage;
    pool_ = desc.pool;
    return true;
}

bool OxDXTexture::attach(GpuTexture* texture) {
    Thread::OxCriticalLock held(getRenderer()->deviceLock());
    // Released first, so a null or undescribable texture leaves the wrapper empty and returns
    // false.
    release();
    SurfaceDesc desc;
    if (texture == nullptr || texture->getLevelDesc(0, &desc) < 0) {
        return false;
    }
    texture_ = OxRefPtr<GpuTexture>::share(texture);
    return readDescription();
}

bool OxDXTexture::copyFromSurface(GpuSurface* source) {
    SurfaceDesc from;
    // Only a system-memory source into a default-pool texture is copied, and the destination is
    // always level 0.
    if (isEmpty() || source == nullptr || source->getDesc(&from) < 0 || from.pool != kPoolSystemMem ||
        pool_ != kPoolDefault) {
        return false;
    }
    const auto level = OxRefPtr<GpuSurface>::adopt(getSurfaceLevel(0));
    if (level == nullptr) {
        return false;
    }
    return getRenderer()->getDevice()->updateSurface(source, nullptr, level.get(), nullptr) >= 0;
}

bool OxDXTexture::clearContents() {
    if (isEmpty()) {
        return true;
    }
    // A second lock would fail, so a texture that is already locked is reported as not cleared; an
    // empty one counts as cleared.
    if (locked_) {
        return false;
    }
    void* bits = nullptr;
    int32_t pitch = 0;
    if (!lockForWrite(&bits, &pitch, 0)) {
        return false;
    }
    // Pitch times height covers every row of level 0, padding past each row's pixels included.
    std::memset(bits, 0, size_t(pitch) * height_);
    return unlock(0);
}

GpuSurface* OxDXTexture::getSurfaceLevel(uint32_t level) const {
    GpuSurface* surface = nullptr;
    if (texture_ == nullptr || texture_->getSurfaceLevel(level, &surface) < 0) {
        return nullptr;
    }
    return surface;
}

bool OxDXTexture::lock(void** bits, int32_t* pitch, uint32_t level, uint32_t flags) {
    Thread::OxCriticalLock held(getRenderer()->deviceLock());
    // locked_ is one flag for all levels, so only one level can be locked at a time.
    if (isEmpty() || locked_ || bits == nullptr || pitch == nullptr) {
        return false;
    }
    LockedRect locked;
    if (texture_->lockRect(level, &locked, nullptr, flags) < 0) {
        return false;
    }
    *bits = locked.bits;
    *pitch = locked.pitch;
    locked_ = true;
    return true;
}

bool OxDXTexture::lockReadOnly(void** bits, int32_t* pitch, uint32_t level) {
    return lock(bits, pitch, level, kLockReadOnly);
}

bool OxDXTexture::lockForWrite(void** bits, int32_t* pitch, uint32_t level) {
    // Dynamic textures are locked with discard, so their old contents are not kept; others are
    // locked with no flags.
    return lock(bits, pitch, level, (usage_ & kUsageDynamic) != 0 ? uint32_t(kLockDiscard) : 0u);
}

bool OxDXTexture::unlock(uint32_t level) {
    Thread::OxCriticalLock held(getRenderer()->deviceLock());
    // Unlocking what is not locked succeeds, which lets release and onLostDevice call this
    // whenever locked_ is set.
    if (!locked_) {
        return true;
    }
    if (texture_ == nullptr || texture_->unlockRect(level) < 0) {
        return false;
    }
    locked_ = false;
    return true;
}

}  // namespace Orvex::Graphics
