/*
 * Serves one fuzz input through the engine's stream-reader interface under a single entry name, so
 * loaders open it by name and read it as an archive entry. The bytes are copied at construction.
 * Open, reads and seeks share one cursor, which open resets to zero, and reads clamp at the end of
 * the copy.
 */
#pragma once
// A stream reader over one fuzz input under one entry name, standing in for an archive: the
// loaders open the entry by name and read it as they would from a packed file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/OxStreamIO.h"

namespace FuzzSupport {

class InputReader : public Orvex::IO::StreamIO::IOrvexStreamReader {
public:
    InputReader(std::u16string name, const uint8_t* data, size_t size)
        : name_(std::move(name)), bytes_(data, data + size) {}

    // Refusing a second open while one is in progress keeps the cursor where the first reader left
    // it.
    bool open(const std::u16string& path) override {
        if (open_ || path != name_) {
            return false;
        }
        open_ = true;
        position_ = 0;
        return true;
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    std::u16string getFileName() const override { return open_ ? name_ : std::u16string(); }
    uint32_t getSize() override { return open_ ? static_cast<uint32_t>(bytes_.size()) : 0; }
    bool readToVector(Orvex::IO::StreamIO::ByteVector& out, uint32_t count = 0, uint32_t* outCount = nullptr) override {
        const uint32_t left = getSize() - position_;
        // Count 0 means the rest. At position 10 of 25 bytes, count 0 takes 15, and count 20 also
        // takes 15 but is reported below as a failure.
        const uint32_t n = count == 0 ? left : std::min(count, left);
        out.assign(bytes_.begin() + position_, bytes_.begin() + position_ + n);
        position_ += n;
        if (outCount != nullptr) {
            *outCount = n;
        }
        return open_ && (count == 0 || n == count);
    }
    bool read(void* buffer, uint32_t count, uint32_t* outCount = nullptr) override {
        const uint32_t n = open_ ? std::min(count, getSize() - position_) : 0;
        if (n > 0) {  // an empty input has no data pointer to copy from
            std::memcpy(buffer, bytes_.data() + position_, n);
        }
        position_ += n;
        if (outCount != nullptr) {
            *outCount = n;
        }
        // Success means at least one byte came, so a short read still succeeds and a read at the
        // end fails.
        return n > 0;
    }
    bool seek(uint32_t position) override {
        // A position equal to the size is allowed; it is the end-of-data spot that seekToEnd asks
        // for.
        if (!open_ || position > getSize()) {
            return false;
        }
        position_ = position;
        return true;
    }
    bool tell(uint32_t& position) override {
        position = position_;
        return open_;
    }
    // Moves relative to the cursor, so the result is bounded by seek's own checks.
    bool skip(int32_t delta) override { return seek(static_cast<uint32_t>(int64_t(position_) + delta)); }
    bool rewind() override { return seek(0); }
    bool seekToEnd() override { return seek(getSize()); }

private:
    std::u16string name_;
    std::vector<uint8_t> bytes_;
    uint32_t position_ = 0;
    bool open_ = false;
};

}  // namespace FuzzSupport
