/*
 * Loads images into device textures and shares the resulting data through a name-keyed cache
 * guarded by mutex_. getTextureData and getTextureDataFromFile look the key up first; on a miss
 * they load the image, fall back to the fallback image on failure, and pass the device texture to
 * cacheLoaded, which wraps it and inserts it unless another thread already did. The create methods
 * wrap such data in an OxTexture handle through createHandle. Entries leave through clear,
 * releaseUnused and releaseTexture, each of which drops its references only after the mutex is
 * released.
 */
#include "graphics/OxTextureManager.h"

#include <new>
#include <vector>

#include "engine/io/OxPathUtility.h"
#include "graphics/OxConstantTextureData.h"
#include "graphics/OxRenderTargetTextureData.h"
#include "graphics/OxRenderer.h"
#include "graphics/OxTexture.h"
#include "platform/gpux/TextureIO.h"
#include "platform/kernel/DebugOutput.h"

namespace Orvex::Graphics {

using namespace Platform::Gpu;

namespace {

// Turns the narrow reason and outcome into wide text and writes one debug line naming the key;
// unlike reportFailedLoad it has no once-per-name filter, so every failed save is printed.
void report(const std::u16string& key, const std::string& why, const char* outcome) {
    std::u16string wideWhy;
    System::toWideString(why, wideWhy);
    std::u16string wideOutcome;
    System::toWideString(outcome, wideOutcome);
    Platform::Kernel::debugOutput(u"OxTextureManager: \"" + key + u"\": " + wideWhy + u"; " + wideOutcome);
}

}  // namespace

OxTextureManager::OxTextureManager(OxRenderer* renderer) : renderer_(renderer) {}

OxTextureManager::~OxTextureManager() { clear(); }

const std::u16string& OxTextureManager::fallbackImageName() {
    // A function-local static: built on the first call and then returned by reference to every
    // caller.
    static const std::u16string kName = kFallbackImageName;
    return kName;
}

IOrvexTextureData* OxTextureManager::findRetained(const std::u16string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        return nullptr;
    }
    // Copying into a new OxRefPtr adds a reference and detach hands it out without releasing it,
    // so the caller and the cache each hold one.
    return OxRefPtr<IOrvexTextureData>(it->second).detach();
}

void OxTextureManager::reportFailedLoad(const std::u16string& key, const std::string& why, const char* outcome) {
    {
        // A picture asked for again every frame is named once, not once a frame.
        std::lock_guard<std::mutex> lock(mutex_);
        // insert reports false in .second when the key is already in the set, so only the first
        // failure of a name prints; clear does not empty this set.
        if (!failedLoads_.insert(key).second) {
            return;
        }
    }
    std::u16string wideWhy;
    System::toWideString(why + "; " + outcome, wideWhy);
    Platform::Kernel::errorOutput(u"Cannot show the image " + IO::toSystemSpelling(key) + u": " + wideWhy);
}

// The fallback image is loaded from disk again for each failing key and is not itself a cache
// entry; both outcomes go through reportFailedLoad, so its message says whether anything is shown.
GpuTexture* OxTextureManager::loadFallback(const std::u16string& key, const std::string& why) {
    GpuTexture* texture = nullptr;
    std::string fallbackWhy;
    if (Platform::Gpux::createTextureFromFile(renderer_->getDevice(), fallbackImageName(), kPoolManaged, &texture,
                                              nullptr, &fallbackWhy) < 0) {
        reportFailedLoad(key, why,
                         ("no picture is shown (the fallback image failed too: " + fallbackWhy + ")").c_str());
        return nullptr;
    }
    reportFailedLoad(key, why, "the fallback image is shown");
    return texture;
}

// Named is true only for file paths, so data made from a reader stays unnamed; any failure before
// the insert returns kOxErrFailed and caches nothing.
int32_t OxTextureManager::cacheLoaded(IOrvexTextureData** out, const std::u16string& key, OxRefPtr<GpuTexture> texture,
                                      bool named) {
    std::shared_ptr<OxDXTexture> dx;
    OxRefPtr<OxConstantTextureData> data;
    try {
        dx = std::make_shared<OxDXTexture>(renderer_);
        data = OxRefPtr<OxConstantTextureData>::adopt(new OxConstantTextureData(renderer_, dx));
    } catch (const std::bad_alloc&) {
        return kOxErrFailed;
    }
    // The local reference is dropped right after attach, whichever way attach went.
    const bool attached = dx->attach(texture.get());
    texture.reset();
    if (!attached) {
        return kOxErrFailed;
    }
    if (named) {
        data->setName(key);
    }
    // When another thread loaded the same name meanwhile, its data is shared instead and this one
    // goes after the lock (a texture released takes the renderer's device lock, never within the
    // cache's).
    auto made = OxRefPtr<IOrvexTextureData>::adopt(data.detach());
    std::lock_guard<std::mutex> lock(mutex_);
    // try_emplace leaves its argument untouched when the key exists, so `made` then stays here; it
    // is declared before the lock_guard and so is destroyed after the mutex is unlocked.
    auto it = cache_.try_emplace(key, std::move(made)).first;
    *out = OxRefPtr<IOrvexTextureData>(it->second).detach();
    return kOxOk;
}

// The key is the reader's file name. A failed read and a failed decode both lead to loadFallback
// with the reason filled in.
int32_t OxTextureManager::getTextureData(IOrvexTextureData** out, Reader* source) {
    if (out == nullptr || source == nullptr) {
        return kOxErrInvalidArgument;
    }
    const std::u16string key = source->getFileName();
    if (IOrvexTextureData* hit = findRetained(key)) {
        *out = hit;
        return kOxOk;
    }
    IO::StreamIO::ByteVector bytes;
    GpuTexture* texture = nullptr;
    std::string why;
    if (!source->readToVector(bytes, 0)) {
        why = "the entry could not be read";
    } else if (Platform::Gpux::createTextureFromMemory(renderer_->getDevice(), bytes.data(), bytes.size(), kPoolManaged,
                                                       &texture, nullptr, &why) < 0) {
        // Forced back to null so that a failed decode always takes the fallback path, whatever the
        // call left in the out parameter.
        texture = nullptr;
    }
    // On success the fallback texture is cached under the requested key, so later requests for
    // that name get the fallback from the cache and never retry the load.
    if (texture == nullptr && (texture = loadFallback(key, why)) == nullptr) {
        return kOxErrFailed;
    }
    return cacheLoaded(out, key, OxRefPtr<GpuTexture>::adopt(texture), false);
}

int32_t OxTextureManager::getTextureDataFromFile(IOrvexTextureData** out, const std::u16string* path) {
    if (out == nullptr || path == nullptr) {
        return kOxErrInvalidArgument;
    }
    const std::u16string key = IO::makeAbsolutePath(*path);
    if (IOrvexTextureData* hit = findRetained(key)) {
        *out = hit;
        return kOxOk;
    }
    GpuTexture* texture = nullptr;
    std::string why;
    // No file load is tried for an empty result; the fallback is still attempted.
    if (key.empty()) {
        why = "the path cannot be made absolute";
    } else if (Platform::Gpux::createTextureFromFile(renderer_->getDevice(), key, kPoolManaged, &texture, nullptr,
                                                     &why) < 0) {
        texture = nullptr;
    }
    if (texture == nullptr && (texture = loadFallback(key, why)) == nullptr) {
        return kOxErrFailed;
    }
    // Data loaded from a file carries its absolute path as its name.
    return cacheLoaded(out, key, OxRefPtr<GpuTexture>::adopt(texture), true);
}

// The handle is made first, then the data, then they are joined; on any failure the OxRefPtrs
// release whatever was made and *out is left alone. kOxErrCreateFailed means only that the handle
// could not be allocated; other errors pass through from make or setData.
template <typename Make>
int32_t OxTextureManager::createHandle(IOrvexTexture** out, Make make) {
    auto handle = OxRefPtr<OxTexture>::adopt(new (std::nothrow) OxTexture(this));
    if (handle == nullptr) {
        return kOxErrCreateFailed;
    }
    OxRefPtr<IOrvexTextureData> data;
    int32_t result = make(data.put());
    if (result < 0) {
        return result;
    }
    result = handle->setData(data.get());
    if (result < 0) {
        return result;
    }
    *out = handle.detach();
    return kOxOk;
}

int32_t OxTextureManager::createTexture(IOrvexTexture** out, Reader* source) {
    if (out == nullptr || source == nullptr) {
        return kOxErrInvalidArgument;
    }
    // The lambda captures by reference; createHandle calls it before returning.
    return createHandle(out, [&](IOrvexTextureData** data) { return getTextureData(data, source); });
}

int32_t OxTextureManager::createTextureFromFile(IOrvexTexture** out, const std::u16string* path) {
    if (out == nullptr) {
        return kOxErrInvalidArgument;
    }
    // A null path is turned away by getTextureDataFromFile, after the handle has been allocated;
    // the handle is then released.
    return createHandle(out, [&](IOrvexTextureData** data) { return getTextureDataFromFile(data, path); });
}

int32_t OxTextureManager::createRenderTargetTexture(IOrvexTexture** out, uint32_t width, uint32_t height,
                                                    uint32_t ignored) {
    if (out == nullptr) {
        return kOxErrInvalidArgument;
    }
    return createHandle(out,
                        [&](IOrvexTextureData** data) { return createRenderTargetData(data, width, height, ignored); });
}

// Render-target data is never cached: each call makes a new device texture in the default pool,
// and the fourth argument is unused.
int32_t OxTextureManager::createRenderTargetData(IOrvexTextureData** out, uint32_t width, uint32_t height, uint32_t) {
    if (out == nullptr) {
        return kOxErrInvalidArgument;
    }
    std::shared_ptr<OxDXTexture> dx;
    try {
        dx = std::make_shared<OxDXTexture>(renderer_);
    } catch (const std::bad_alloc&) {
        return kOxErrFailed;
    }
    if (dx->create(width, height, kUsageRenderTarget, kFormatX8R8G8B8, kPoolDefault) < 0) {
        return kOxErrFailed;
    }
    OxRenderTargetTextureData* data = new (std::nothrow) OxRenderTargetTextureData(renderer_, std::move(dx));
    if (data == nullptr) {
        return kOxErrFailed;
    }
    *out = data;
    return kOxOk;
}

int32_t OxTextureManager::saveTextureToFile(IOrvexTexture* texture, const std::u16string* path) {
    if (texture == nullptr || path == nullptr) {
        return kOxErrInvalidArgument;
    }
    OxTextureData* data = textureDataOf(texture);
    // Only data whose getType is 0 or 1 and that has a device texture is saved; anything else
    // fails without a report.
    if (data == nullptr || data->getType() > 1 || data->getDXTexture() == nullptr) {
        return kOxErrFailed;
    }
    // Level 0 is the top mip level; the reference getSurfaceLevel returns is adopted and released
    // when the surface goes.
    const auto surface = OxRefPtr<GpuSurface>::adopt(data->getDXTexture()->getSurfaceLevel(0));
    if (surface == nullptr) {
        return kOxErrFailed;
    }
    std::string why;
    const int32_t result = Platform::Gpux::saveSurfaceToPngFile(*path, surface.get(), &why);
    if (result < 0) {
        report(*path, why, "not saved");
        return kOxErrFailed;
    }
    return kOxOk;
}

// The swap empties the cache in one step under the mutex; taken is declared before the lock_guard,
// so it is destroyed after the mutex is unlocked.
void OxTextureManager::clear() {
    Cache taken;  // released outside the lock, when it goes
    std::lock_guard<std::mutex> lock(mutex_);
    taken.swap(cache_);
}

void OxTextureManager::releaseUnused() {
    // Released outside the lock (when the vector goes): destroying the data unregisters its
    // device texture.
    std::vector<OxRefPtr<IOrvexTextureData>> unused;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = cache_.begin(); it != cache_.end();) {
            // erase returns the next iterator, so the loop goes on; entries handed out to callers
            // stay cached.
            if (it->second->getRefCount() == 1) {  // only the cache holds it
                unused.push_back(std::move(it->second));
                it = cache_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

// The name is compared as given, with no conversion to an absolute path, so a file must be named
// by the same key getTextureDataFromFile used.
bool OxTextureManager::contains(const std::u16string* name) {
    if (name == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return cache_.find(*name) != cache_.end();
}

// This shares the once-per-name set with failed loads, so a name reported missing is not printed
// again when it later fails to load, and the other way round.
void OxTextureManager::reportMissingImage(const std::u16string& name) {
    reportFailedLoad(name, "it is missing", "nothing is shown in its place");
}

// Only an entry that nothing else references is dropped; a name that is in use or not cached is
// ignored without a report.
void OxTextureManager::releaseTexture(const std::u16string* name) {
    if (name == nullptr) {
        return;
    }
    OxRefPtr<IOrvexTextureData> data;  // released outside the lock, when it goes
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = cache_.find(*name);
    if (it == cache_.end() || it->second->getRefCount() != 1) {
        return;
    }
    data = std::move(it->second);
    cache_.erase(it);
}

}  // namespace Orvex::Graphics
