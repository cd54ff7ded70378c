/*
 * Turns image files and bytes into device textures, and writes a surface out as a PNG.
 * createTextureFromFile reads the whole file, refuses empty or unreadable ones, and hands the
 * bytes to createTextureFromMemory. That function opens them with ImageReader, asks the device for
 * a texture whose sides are rounded up to powers of two, and decodes the pixels straight into the
 * locked texture. Each failure returns a result code, plus a reason when the caller passes a
 * string, and the file step puts the quoted path in front of the memory step's reason. Paths
 * arrive as UTF-16 and are narrowed with backslashes turned into slashes.
 */
#include "platform/gpux/TextureIO.h"

#include <cstdint>
#include <vector>

#include <stb_image_write.h>

#include "platform/gpux/ImageDecoder.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/NativeFile.h"

namespace Platform::Gpux {
namespace {

// Every public call accepts a null error pointer; then the result code alone reports the failure.
void setError(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
}

// Reads the file whole into `bytes`; empty when it was read, else what kept it from being read.
// What is not a file is never opened for good: a named pipe would wait for a writer.
std::string readWholeFile(const std::string& native, std::vector<char>& bytes) {
    // An empty path, which is what a failed nativePath conversion gives, counts as missing without
    // asking the file system.
    switch (native.empty() ? Kernel::FileKind::kMissing : Kernel::fileKind(native)) {
        case Kernel::FileKind::kRegular:
            break;
        case Kernel::FileKind::kMissing:
            return "is missing";
        case Kernel::FileKind::kDirectory:
            return "is a directory, not a file";
        case Kernel::FileKind::kDanglingLink:
            return "is a symbolic link to nothing";
        default:
            return "is not a file";
    }
    // openFileForReading itself keeps only regular files, so a path swapped for a pipe after the
    // kind check still fails here instead of blocking.
    const Kernel::FileDescriptor file = Kernel::openFileForReading(native);
    if (file == Kernel::kNoFile) {
        return "cannot be opened";
    }
    const int64_t size = Kernel::fileSize(file);
    // readFile takes a 32-bit count, so a size above 4 GiB, or -1 when the size cannot be read, is
    // refused rather than cut short.
    bool read = size >= 0 && static_cast<uint64_t>(size) <= UINT32_MAX;
    if (read) {
        bytes.resize(static_cast<size_t>(size));
        // A short read, such as a file shrinking after fileSize, counts as failure because the
        // count must equal the size.
        read = Kernel::readFile(file, bytes.data(), static_cast<uint32_t>(size)) == size;
    }
    Kernel::closeFile(file);
    return read ? std::string() : "cannot be read";
}

}  // namespace

// Smallest power of two not below n: 0 and 1 give 1, 5 gives 8, 64 stays 64.
uint32_t nextPowerOfTwo(uint32_t n) {
    uint32_t p = 1;
    while (p < n) {
        p <<= 1;
    }
    return p;
}

// Empty when the path cannot be converted to the multibyte code page, and callers treat empty as
// failure.
std::string nativePath(const std::u16string& path) {
    std::string narrow;
    if (!Kernel::wideToMultiByte(path, narrow)) {
        return {};
    }
    for (char& c : narrow) {
        if (c == '\\') {
            c = '/';
        }
    }
    return narrow;
}

Result createTextureFromMemory(Gpu::GpuDevice* device, const void* bytes, size_t size, uint32_t pool,
                               Gpu::GpuTexture** out, ImageInfo* info, std::string* error) {
    if (device == nullptr || bytes == nullptr || out == nullptr) {
        setError(error, "missing device, data or result");
        return Gpu::kErrInvalidCall;
    }
    ImageReader image;
    std::string why;
    if (!image.open(bytes, size, why)) {
        setError(error, why);
        return kErrInvalidData;
    }
    // The X8 format marks the top byte as unused; readPixels writes such pixels opaque in any
    // case.
    const uint32_t format = image.hasAlpha() ? Gpu::kFormatA8R8G8B8 : Gpu::kFormatX8R8G8B8;
    Gpu::GpuTexture* texture = nullptr;
    // A 300x200 image gets a 512x256 texture, and only its top-left 300x200 is written; ImageInfo
    // below keeps the image's own size, not the texture's.
    const Result created = device->createTexture(nextPowerOfTwo(image.width()), nextPowerOfTwo(image.height()), 1, 0,
                                                 format, pool, &texture);
    if (created < 0) {
        setError(error, "the device refused the texture");
        return created;
    }
    Gpu::LockedRect locked;
    // On a lock failure the texture is released, and *out is never written.
    if (texture->lockRect(0, &locked, nullptr, 0) < 0) {
        texture->release();
        setError(error, "the new texture could not be locked");
        return Gpu::kErrFail;
    }
    // Decoded straight into the texture: no picture of its own to fill and copy.
    image.readPixels(locked.bits, size_t(locked.pitch));
    // Unlocked only after readPixels has finished writing through locked.bits.
    texture->unlockRect(0);
    if (info != nullptr) {
        *info = ImageInfo{image.width(), image.height(), format};
    }
    *out = texture;
    return Gpu::kOk;
}

Result createTextureFromFile(Gpu::GpuDevice* device, const std::u16string& path, uint32_t pool, Gpu::GpuTexture** out,
                             ImageInfo* info, std::string* error) {
    if (device == nullptr || out == nullptr) {
        setError(error, "missing device or result");
        return Gpu::kErrInvalidCall;
    }
    const std::string native = nativePath(path);
    std::vector<char> bytes;
    // The reason is a phrase that follows the quoted path, for example "a.png" is missing.
    if (const std::string why = readWholeFile(native, bytes); !why.empty()) {
        setError(error, "\"" + native + "\" " + why);
        return kErrInvalidData;
    }
    // An empty file gets its own message before the decoder would see zero bytes.
    if (bytes.empty()) {
        setError(error, "\"" + native + "\" is empty");
        return kErrInvalidData;
    }
    std::string why;
    const Result result = createTextureFromMemory(device, bytes.data(), bytes.size(), pool, out, info, &why);
    if (result < 0) {
        setError(error, "\"" + native + "\": " + why);
    }
    return result;
}

Result saveSurfaceToPngFile(const std::u16string& path, Gpu::GpuSurface* surface, std::string* error) {
    Gpu::SurfaceDesc desc;
    if (surface == nullptr || surface->getDesc(&desc) < 0) {
        setError(error, "no surface");
        return Gpu::kErrInvalidCall;
    }
    const std::string native = nativePath(path);
    if (native.empty()) {
        setError(error, "the path cannot be converted");
        return Gpu::kErrInvalidCall;
    }
    const Gpu::PixelImage& image = *surface->image();
    // stb takes R, G, B, A bytes per pixel, so each 0xAARRGGBB value is unpacked: 0x80FF2010
    // becomes FF 20 10 80.
    std::vector<uint8_t> rgba(size_t(image.width) * image.height * 4);
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint32_t v = image.read(x, y);
            uint8_t* p = rgba.data() + (size_t(y) * image.width + x) * 4;
            p[0] = uint8_t(v >> 16);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v);
            p[3] = uint8_t(v >> 24);
        }
    }
    // The row stride is width * 4 because rgba rows are packed without padding; stb returns 0 when
    // it fails.
    if (stbi_write_png(native.c_str(), int(image.width), int(image.height), 4, rgba.data(), int(image.width * 4)) ==
        0) {
        setError(error, "cannot write \"" + native + "\"");
        return Gpu::kErrFail;
    }
    return Gpu::kOk;
}

}  // namespace Platform::Gpux
