#include "platform/kernel/SdlUse.h"

#include <SDL.h>

#include <mutex>
#include <utility>

#include "platform/kernel/NeverDestroyed.h"

namespace Platform::Kernel {
namespace {

// The users are counted by us, not read from SDL_WasInit: two users may share a subsystem, and a
// subsystem SDL starts for another (events under video) says nothing of who still needs SDL.
struct Users {
    std::mutex lock;  // also keeps a start and a shutdown on two threads apart
    int32_t count = 0;
};

Users& users() {
    static NeverDestroyed<Users> instance;
    return instance.get();
}

}  // namespace

SdlUse::SdlUse(uint32_t subsystems) {
    Users& all = users();
    std::lock_guard guard(all.lock);
    if (SDL_InitSubSystem(subsystems) == 0) {
        subsystems_ = subsystems;
        held_ = true;
        ++all.count;
        return;
    }
    error_ = SDL_GetError();
    if (all.count == 0) {
        SDL_Quit();
    }
}

SdlUse::~SdlUse() { reset(); }

SdlUse::SdlUse(SdlUse&& other) noexcept
    : subsystems_(other.subsystems_), held_(std::exchange(other.held_, false)), error_(std::move(other.error_)) {}

SdlUse& SdlUse::operator=(SdlUse&& other) noexcept {
    if (this != &other) {
        reset();
        subsystems_ = other.subsystems_;
        held_ = std::exchange(other.held_, false);
        error_ = std::move(other.error_);
    }
    return *this;
}

void SdlUse::reset() {
    if (!held_) {
        return;
    }
    held_ = false;
    Users& all = users();
    std::lock_guard guard(all.lock);
    SDL_QuitSubSystem(subsystems_);
    if (--all.count == 0) {
        SDL_Quit();
    }
}

}  // namespace Platform::Kernel
