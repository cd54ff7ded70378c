#pragma once
// Where the device leaves finished frames. `post` replaces the waiting frame and never waits for
// the reader: the window thread (or a test) picks up the newest frame when it gets to it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gpu/GpuTypes.h"

namespace Platform::Gpu {

struct Frame {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;  // 0xFFRRGGBB, rows without padding
    // The number of the present that made it, 1 for the device's first; a frame presented again
    // over unchanged pixels is posted again as it was and keeps its number.
    uint64_t sequence = 0;
    // The device's number for the picture the pixels hold; the pool keeps it when it hands the
    // frame out again at the same size, so only what changed since is copied into it.
    uint64_t picture = 0;
    bool hasDestination = false;  // a destination rectangle was given to present
    IntRect destination{};
    WindowHandle overrideWindow = 0;
};

class FrameMailbox {
public:
    virtual ~FrameMailbox() = default;
    virtual void post(std::shared_ptr<const Frame> frame);
    // The newest frame, which stays in the box; null before the first present.
    virtual std::shared_ptr<const Frame> latest() const;
    // The newest frame not taken yet, or null.
    virtual std::shared_ptr<const Frame> take();
    virtual uint64_t postedCount() const;
    // The newest frame back for its poster to fill again, when the poster's reference `held` and
    // the box's are its only ones: nobody else is reading it, and as the box lets go of it until
    // the next post, nobody can start to. Null (and `held` kept) otherwise.
    virtual std::shared_ptr<Frame> reclaim(std::shared_ptr<const Frame>& held);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Frame> latest_;
    bool taken_ = true;
    uint64_t posted_ = 0;
};

}  // namespace Platform::Gpu
