#include "platform/gpux/ImageDecoder.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include <stb_image.h>

namespace Platform::Gpux {
namespace {

constexpr uint32_t kMaxSide = 8192;

bool isDds(const uint8_t* data, size_t size) { return size >= 4 && std::memcmp(data, "DDS ", 4) == 0; }

std::string stbReason() {
    const char* reason = stbi_failure_reason();
    return std::string("not a readable image (") + (reason != nullptr ? reason : "unknown format") + ")";
}

std::string sizeRefused(int w, int h) {
    return "image size " + std::to_string(w) + "x" + std::to_string(h) + " is not supported";
}

uint32_t u16At(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

uint32_t u32At(const uint8_t* p) { return u16At(p) | u16At(p + 2) << 16; }

// The general decoder reads zeros past the end of an uncompressed BMP or a TGA, so a file cut
// short would come out padded with black. The pixel data these headers promise must all be
// there; other files are left to the decoder, which refuses what it cannot read.
bool bmpCutShort(const uint8_t* data, size_t size) {
    if (size < 30 || data[0] != 'B' || data[1] != 'M') {
        return false;
    }
    const uint32_t headerSize = u32At(data + 14);
    uint64_t width = 0, height = 0, bits = 0, compression = 0;
    if (headerSize == 12) {
        width = u16At(data + 18);
        height = u16At(data + 20);
        bits = u16At(data + 24);
    } else if (size >= 34) {
        width = uint64_t(std::abs(int64_t(int32_t(u32At(data + 18)))));
        height = uint64_t(std::abs(int64_t(int32_t(u32At(data + 22)))));
        bits = u16At(data + 28);
        compression = u32At(data + 30);
    } else {
        return true;
    }
    // Plain rows, or rows with bit masks; run-length data is the decoder's to check.
    if (compression != 0 && compression != 3 && compression != 6) {
        return false;
    }
    const uint64_t rowBytes = (width * bits + 31) / 32 * 4;
    return size < uint64_t(u32At(data + 10)) + rowBytes * height;
}

bool tgaCutShort(const uint8_t* data, size_t size) {
    // The header has no mark of its own: a short one is taken as a TGA header cut short when its
    // colour map and image type bytes are ones the decoder takes. The decoder reads zeros for
    // the rest, so 17 bytes would otherwise come out as a black picture of up to 8192 x 8192.
    if (size < 18) {
        return size >= 3 && data[1] <= 1 && ((data[2] >= 1 && data[2] <= 3) || (data[2] >= 9 && data[2] <= 11));
    }
    const uint8_t colorMapType = data[1], imageType = data[2];
    const uint32_t bits = data[16];
    const bool uncompressed = imageType >= 1 && imageType <= 3;
    const bool runLength = imageType >= 9 && imageType <= 11;
    if (colorMapType > 1 || (!uncompressed && !runLength) ||
        (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32)) {
        return false;
    }
    const uint64_t pixelBytes = (bits + 7) / 8;
    const uint64_t pixels = uint64_t(u16At(data + 12)) * u16At(data + 14);
    uint64_t at = 18 + uint64_t(data[0]);
    if (colorMapType == 1) {
        at += uint64_t(u16At(data + 5)) * ((uint64_t(data[7]) + 7) / 8);
    }
    if (uncompressed) {
        return size < at + pixels * pixelBytes;
    }
    // Each packet: a header byte, then one pixel repeated or that many pixels as they are.
    for (uint64_t count = 0; count < pixels;) {
        if (at >= size) {
            return true;
        }
        const uint8_t header = data[at++];
        const uint64_t run = (header & 0x7Fu) + 1;
        at += header & 0x80u ? pixelBytes : run * pixelBytes;
        count += run;
    }
    return at > size;
}

constexpr size_t kPngSignatureSize = 8;

bool isPng(const uint8_t* data, size_t size) {
    static constexpr uint8_t kSignature[kPngSignatureSize] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return size >= kPngSignatureSize && std::memcmp(data, kSignature, kPngSignatureSize) == 0;
}

uint32_t u32BigAt(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// How a PNG's chunks (each its length, its type, the data and a checksum of four bytes) lie in
// the file, walked from the signature to the end chunk.
enum class PngChunks { kWhole, kOneRunsPast, kNoEndChunk };

PngChunks walkPngChunks(const uint8_t* data, size_t size) {
    for (uint64_t at = kPngSignatureSize; at + 8 <= size;) {
        const uint64_t next = at + 12 + u32BigAt(data + at);
        if (next > size) {
            return PngChunks::kOneRunsPast;
        }
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) {
            return PngChunks::kWhole;
        }
        at = next;
    }
    return PngChunks::kNoEndChunk;
}

// The general decoder makes room for each PNG chunk as its length field says before it reads
// the chunk, so a few damaged bytes could ask for gigabytes: every chunk up to the end chunk
// must lie inside the file. A file that runs out between chunks is the decoder's to refuse.
bool pngChunkRunsPast(const uint8_t* data, size_t size) {
    return isPng(data, size) && walkPngChunks(data, size) == PngChunks::kOneRunsPast;
}

// The checks made of a file left to the general decoder before it decodes anything: a header
// it reads, a size within the bound, and as much pixel data as an uncompressed header promises.
bool checkGeneralHeader(const uint8_t* data, size_t size, int& w, int& h, int& channels, std::string& error) {
    if (size > size_t(std::numeric_limits<int>::max())) {
        error = "image data is too large";
        return false;
    }
    // The header's size is refused before the library allocates the picture it promises.
    if (stbi_info_from_memory(data, int(size), &w, &h, &channels) == 0) {
        error = stbReason();
        return false;
    }
    if (w <= 0 || h <= 0 || uint32_t(w) > kMaxSide || uint32_t(h) > kMaxSide) {
        error = sizeRefused(w, h);
        return false;
    }
    if (bmpCutShort(data, size) || tgaCutShort(data, size)) {
        error = "the pixel data is cut short";
        return false;
    }
    return true;
}

}  // namespace

void ImageReader::StbFree::operator()(unsigned char* pixels) const { stbi_image_free(pixels); }

bool ImageReader::open(const void* bytes, size_t size, std::string& error) {
    rgba_.reset();
    dds_ = DdsImage{};
    png_ = PngImage{};
    width_ = height_ = 0;
    hasAlpha_ = false;
    const auto* data = static_cast<const uint8_t*>(bytes);
    if (data == nullptr || size == 0) {
        error = "no image data";
        return false;
    }
    if (isDds(data, size)) {
        if (!readDdsHeader(data, size, dds_, error)) {
            return false;
        }
        width_ = dds_.width;
        height_ = dds_.height;
        hasAlpha_ = dds_.hasAlpha;
        return true;
    }
    if (size > size_t(std::numeric_limits<int>::max())) {
        error = "image data is too large";
        return false;
    }
    if (readCommonPng(data, size, kMaxSide, png_)) {
        width_ = png_.width;
        height_ = png_.height;
        hasAlpha_ = png_.channels == 4;
        return true;
    }
    int w = 0, h = 0, channels = 0;
    if (!checkGeneralHeader(data, size, w, h, channels, error)) {
        return false;
    }
    if (pngChunkRunsPast(data, size)) {
        error = "a chunk runs past the end of the file";
        return false;
    }
    rgba_.reset(stbi_load_from_memory(data, int(size), &w, &h, &channels, 4));
    if (rgba_ == nullptr) {
        error = stbReason();
        return false;
    }
    if (w <= 0 || h <= 0 || uint32_t(w) > kMaxSide || uint32_t(h) > kMaxSide) {
        rgba_.reset();
        error = sizeRefused(w, h);
        return false;
    }
    width_ = uint32_t(w);
    height_ = uint32_t(h);
    hasAlpha_ = channels == 2 || channels == 4;
    return true;
}

void ImageReader::readPixels(void* rows, size_t pitch) {
    if (png_.raw != nullptr) {
        writePngPixels(png_, rows, pitch);
        return;
    }
    if (rgba_ == nullptr) {
        decodeDdsPixels(dds_, rows, pitch);
        return;
    }
    // R, G, B, A bytes read as one little-endian word are 0xAABBGGRR: swapping red and blue
    // gives the texture's 0xAARRGGBB, a loop the compiler turns into vector shuffles.
    const uint32_t opaque = hasAlpha_ ? 0 : 0xFF000000u;
    const size_t rowBytes = size_t(width_) * 4;
    for (uint32_t y = 0; y < height_; ++y) {
        const unsigned char* source = rgba_.get() + y * rowBytes;
        auto* row = reinterpret_cast<uint32_t*>(static_cast<char*>(rows) + y * pitch);
        for (uint32_t x = 0; x < width_; ++x) {
            uint32_t v;
            std::memcpy(&v, source + size_t(x) * 4, 4);
            row[x] = (v & 0xFF00FF00u) | (v & 0xFFu) << 16 | (v >> 16 & 0xFFu) | opaque;
        }
    }
}

bool readImageSize(const void* bytes, size_t size, uint32_t& width, uint32_t& height, std::string& error) {
    const auto* data = static_cast<const uint8_t*>(bytes);
    if (data == nullptr || size == 0) {
        error = "no image data";
        return false;
    }
    if (isDds(data, size)) {
        DdsImage dds;
        if (!readDdsHeader(data, size, dds, error)) {
            return false;
        }
        width = dds.width;
        height = dds.height;
        return true;
    }
    int w = 0, h = 0, channels = 0;
    if (!checkGeneralHeader(data, size, w, h, channels, error)) {
        return false;
    }
    // The decoder would refuse a PNG that runs out between chunks; nothing is decoded here, so
    // that is checked as well.
    if (isPng(data, size)) {
        const PngChunks chunks = walkPngChunks(data, size);
        if (chunks != PngChunks::kWhole) {
            error = chunks == PngChunks::kOneRunsPast ? "a chunk runs past the end of the file"
                                                      : "the file ends before its end chunk";
            return false;
        }
    }
    width = uint32_t(w);
    height = uint32_t(h);
    return true;
}

bool decodeImage(const void* bytes, size_t size, DecodedImage& out, std::string& error) {
    ImageReader reader;
    if (!reader.open(bytes, size, error)) {
        return false;
    }
    out.width = reader.width();
    out.height = reader.height();
    out.hasAlpha = reader.hasAlpha();
    out.pixels.resize(size_t(out.width) * out.height);
    reader.readPixels(out.pixels.data(), size_t(out.width) * 4);
    return true;
}

}  // namespace Platform::Gpux
