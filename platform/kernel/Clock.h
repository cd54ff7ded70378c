#pragma once
#include <cstdint>

namespace Platform::Kernel {

// Milliseconds of a monotonic clock, truncated to 32 bits: it wraps, so callers take
// unsigned differences. Both clocks of the designed platform read the same source here.
uint32_t tickCount();
uint32_t multimediaTime();

// How many times faster than real time the clock runs: ORVEX_CLOCK_RATE (1 to kMaxClockRate;
// 1 when unset or out of range), read once. The timed sleeps of sleepMs shrink by the same
// factor, so a program paced by this clock runs the same frames that much sooner (tests that
// play many frames). Waits with a time-out on threads and events keep real time.
constexpr uint32_t kMaxClockRate = 64;
uint32_t clockRate();

struct TimerCaps {
    uint32_t periodMin;
    uint32_t periodMax;
};
// The monotonic clock always has millisecond resolution; periods are accepted and ignored.
TimerCaps timerDeviceCaps();
uint32_t beginTimerPeriod(uint32_t periodMs);
uint32_t endTimerPeriod(uint32_t periodMs);

}  // namespace Platform::Kernel
