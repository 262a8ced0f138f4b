#pragma once
// Time as the core sees it: wall-clock and monotonic readings, blocking pauses and timers.
// The real clock uses chrono and steady timers on the run time's workers; tests use FakeClock,
// whose virtual time moves only when told to.

#include <chrono>
#include <functional>
#include <stop_token>

#include "core/completion.hpp"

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

    // Blocks until `ready` reports true (returns true), the deadline passes or stop is
    // requested on `stop` (both return false). `ready` is checked first, then at least every
    // 50 ms; a stop request ends the wait at once. SteadyTime::max() waits without limit.
    virtual bool wait_until(SteadyTime deadline, const std::function<bool()>& ready,
                            std::stop_token stop);

    // Blocks until `done` is set (returns true), the deadline passes or stop is requested on
    // `stop` (both return false). Nothing polls: setting `done` or requesting the stop ends the
    // wait at once. SteadyTime::max() waits without limit.
    virtual bool wait_for_completion(SteadyTime deadline, const Completion& done,
                                     std::stop_token stop);

    // Blocks for the pause, or until stop is requested on `stop`; true when the whole pause
    // passed without a stop.
    virtual bool pause_unless_stopped(Duration pause, std::stop_token stop);
};

}  // namespace vh::platform
