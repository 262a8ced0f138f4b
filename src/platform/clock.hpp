#pragma once
// Time as the core sees it: wall-clock and monotonic readings, blocking pauses and timers.
// The real clock uses chrono and steady timers on the run time's workers; tests use FakeClock,
// whose virtual time moves only when told to.

#include <chrono>
#include <functional>

namespace vh::platform {

class Clock {
public:
    using SystemTime = std::chrono::system_clock::time_point;
    using SteadyTime = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::nanoseconds;

    virtual ~Clock() = default;

    virtual SystemTime system_now() const = 0;
    virtual SteadyTime steady_now() const = 0;

    // Blocks the calling thread for the pause.
    virtual void sleep_for(Duration pause) = 0;

    // Runs fn once, on a worker, after the delay; no thread waits meanwhile.
    virtual void call_after(Duration delay, std::function<void()> fn) = 0;
};

}  // namespace vh::platform
