/*
 * Reads the capture request from two environment variables and writes chosen frames as RGB PNG
 * files into one folder. fromEnvironment builds the set of frame numbers and the last flag. offer
 * and offerLast decide whether a frame is wanted and pass it to write, which converts the pixels,
 * makes the folder and writes through a temporary file.
 */
#include "platform/gpu/FrameCapture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include <stb_image_write.h>

namespace Platform::Gpu {

FrameCapture::FrameCapture(std::set<uint64_t> frames, std::string directory, bool last)
    : frames_(std::move(frames)), directory_(std::move(directory)), last_(last) {}

FrameCapture FrameCapture::fromEnvironment() {
    const char* list = std::getenv("ORVEX_CAPTURE_FRAMES");
    const char* directory = std::getenv("ORVEX_CAPTURE_DIR");
    // A missing variable or an empty folder name gives a default capture, which wants no frame.
    if (list == nullptr || directory == nullptr || *directory == '\0') {
        return {};
    }
    std::set<uint64_t> frames;
    bool last = false;
    std::stringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
        if (item == "last") {
            last = true;
            continue;
        }
        char* end = nullptr;
        const unsigned long long n = std::strtoull(item.c_str(), &end, 10);
        // Items with no leading digits and zero are dropped; strtoull stops at the first
        // non-digit, so "12x" counts as 12, and "5,,7" gives 5 and 7.
        if (end != item.c_str() && n > 0) {
            frames.insert(n);
        }
    }
    return FrameCapture(std::move(frames), directory, last);
}

std::string FrameCapture::pathFor(uint64_t sequence) const {
    return directory_ + "/frame" + std::to_string(sequence) + ".png";
}

bool FrameCapture::offer(const Frame& frame) const {
    // A frame that is not wanted counts as success, so false means only a failed write.
    return !wants(frame.sequence) || write(frame, pathFor(frame.sequence));
}

bool FrameCapture::offerLast(const Frame& frame) const { return !last_ || write(frame, directory_ + "/last.png"); }

bool FrameCapture::write(const Frame& frame, const std::string& path) const {
    // 0xAARRGGBB words to R, G, B bytes.
    std::vector<uint8_t> rgb(size_t(frame.width) * frame.height * 3);
    // Assumes pixels holds width times height words; for example, 0xFF102030 becomes the bytes
    // 0x10, 0x20, 0x30, and the alpha byte is dropped.
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
        const uint32_t p = frame.pixels[i];
        rgb[i * 3 + 0] = uint8_t(p >> 16);
        rgb[i * 3 + 1] = uint8_t(p >> 8);
        rgb[i * 3 + 2] = uint8_t(p);
    }
    // The folder is made on demand, parents included, so that a fresh path works.
    std::error_code error;
    std::filesystem::create_directories(directory_, error);
    if (error) {
        std::fprintf(stderr, "Could not make the capture folder %s: %s\n", directory_.c_str(), error.message().c_str());
        return false;
    }
    // Written under another name and renamed when whole: the frames are written while the
    // program runs on, and whoever watches the folder sees a frame's file complete or not at all.
    const std::string partial = path + ".part";
    const int ok =
        stbi_write_png(partial.c_str(), int(frame.width), int(frame.height), 3, rgb.data(), int(frame.width) * 3);
    if (ok == 0) {
        std::fprintf(stderr, "Could not write the captured frame %s\n", path.c_str());
        // The partial file is removed if it exists; an error from that removal is ignored.
        std::filesystem::remove(partial, error);
        return false;
    }
    std::filesystem::rename(partial, path, error);
    if (error) {
        std::fprintf(stderr, "Could not write the captured frame %s: %s\n", path.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

}  // namespace Platform::Gpu
