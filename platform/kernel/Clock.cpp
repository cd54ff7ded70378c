#include "platform/kernel/Clock.h"

#include <cstdlib>
#include <ctime>

namespace Platform::Kernel {

namespace {

uint64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

// The clock's time at the first reading: a faster clock runs on from there, so its readings
// stay close to the real ones and wrap no sooner than they would.
uint64_t startMs() {
    static const uint64_t kStart = monotonicMs();
    return kStart;
}

}  // namespace

uint32_t clockRate() {
    static const uint32_t kRate = [] {
        const char* value = std::getenv("ORVEX_CLOCK_RATE");
        const unsigned long rate = value != nullptr ? std::strtoul(value, nullptr, 10) : 1;
        return rate >= 1 && rate <= kMaxClockRate ? static_cast<uint32_t>(rate) : 1u;
    }();
    return kRate;
}

uint32_t tickCount() {
    const uint64_t start = startMs();
    return static_cast<uint32_t>(start + (monotonicMs() - start) * clockRate());
}

uint32_t multimediaTime() { return tickCount(); }

TimerCaps timerDeviceCaps() { return {1, 1000000}; }

uint32_t beginTimerPeriod(uint32_t) { return 0; }

uint32_t endTimerPeriod(uint32_t) { return 0; }

}  // namespace Platform::Kernel
