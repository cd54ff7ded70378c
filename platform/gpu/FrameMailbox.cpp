#include "platform/gpu/FrameMailbox.h"

namespace Platform::Gpu {

void FrameMailbox::post(std::shared_ptr<const Frame> frame) {
    std::shared_ptr<const Frame> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        old = std::move(latest_);
        latest_ = std::move(frame);
        taken_ = false;
        ++posted_;
    }
    // `old` is freed outside the lock.
}

std::shared_ptr<const Frame> FrameMailbox::latest() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return latest_;
}

std::shared_ptr<const Frame> FrameMailbox::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (taken_) {
        return nullptr;
    }
    taken_ = true;
    return latest_;
}

std::shared_ptr<Frame> FrameMailbox::reclaim(std::shared_ptr<const Frame>& held) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (held == nullptr || latest_ != held || held.use_count() != 2) {
        return nullptr;
    }
    latest_.reset();
    // use_count reads the count without ordering; the copy's increment, a read-modify-write with
    // acquire and release order here, reads the last other holder's decrement, so whatever that
    // holder did with the pixels happens before the poster writes them. Every frame is made
    // writable and handed out as const: taking the const back is sound.
    std::shared_ptr<Frame> frame = std::const_pointer_cast<Frame>(held);
    held.reset();
    return frame;
}

uint64_t FrameMailbox::postedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return posted_;
}

}  // namespace Platform::Gpu
