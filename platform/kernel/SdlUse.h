#pragma once
// One user's share of SDL (the window, the sound output): the subsystems it started, given back
// when it goes. SDL keeps state beyond its subsystems that only a full shutdown frees (its D-Bus
// connection, its hints, the error text of the threads that called it), so whichever user goes
// last shuts SDL down, in any order the users come and go. Every part of the program that starts
// an SDL subsystem does it through one of these.
#include <cstdint>
#include <string>

namespace Platform::Kernel {

class SdlUse {
public:
    SdlUse() = default;  // holds nothing
    // Starts `subsystems` (SDL_INIT_* flags). When they do not start the use holds nothing and
    // error() keeps SDL's reason, taken before a shutdown that clears it: a failed start with no
    // other user shuts SDL down again, so that the attempt leaves nothing behind.
    explicit SdlUse(uint32_t subsystems);
    ~SdlUse();
    SdlUse(SdlUse&& other) noexcept;
    SdlUse& operator=(SdlUse&& other) noexcept;
    SdlUse(const SdlUse&) = delete;
    SdlUse& operator=(const SdlUse&) = delete;

    bool held() const { return held_; }
    const std::string& error() const { return error_; }
    // Gives the subsystems back now (nothing when none is held); the last user shuts SDL down.
    void reset();

private:
    uint32_t subsystems_ = 0;
    bool held_ = false;
    std::string error_;
};

}  // namespace Platform::Kernel
