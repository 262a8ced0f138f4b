#pragma once
// A clock for tests: virtual time that moves only when told to. sleep_for records the pause
// and moves time on; advance moves time on and fires the timers that fall due, inline on the
// calling thread. Safe to use from several threads; callbacks never run under its lock, so
// they may use the clock themselves.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/clock.hpp"

namespace vh::platform::fake {

class FakeClock final : public Clock {
public:
    // Wall-clock time starts at 2024-01-01 00:00:00 UTC.
    static constexpr SystemTime kStartSystemTime{std::chrono::seconds(1'704'067'200)};
    // Monotonic time starts at a fixed point well away from the epoch.
    static constexpr SteadyTime kStartSteadyTime{std::chrono::hours(1000)};

    FakeClock() = default;

    SystemTime system_now() const override;
    SteadyTime steady_now() const override;

    // Records the pause, then advances by it (so timers due meanwhile fire).
    void sleep_for(Duration pause) override;

    // fn fires during the advance that reaches now + delay.
    void call_after(Duration delay, std::function<void()> fn) override;

    // Records the wait (its length from now), then checks `ready` once: ready gives true at
    // once; otherwise false, after moving time on to the deadline unless stop is requested.
    // Waits thus never block, and time-outs land exactly on their deadline.
    bool wait_until(SteadyTime deadline, const std::function<bool()>& ready,
                    std::stop_token stop) override;

    // The same, with `done` checked once in place of `ready`.
    bool wait_for_completion(SteadyTime deadline, const Completion& done,
                             std::stop_token stop) override;

    // Records the pause as sleep_for does; unless stop is already requested, advances by it
    // (a timer due meanwhile may request the stop). True when no stop was requested by the end.
    bool pause_unless_stopped(Duration pause, std::stop_token stop) override;

    // Moves both readings on by `step`, firing each timer due by the end in due order (ties in
    // the order they were set), each with the clock showing its due time. A timer that a
    // callback sets fires too when it falls due within the step. Callbacks run through the run
    // time's catch-all, as they do on the real clock.
    void advance(Duration step);

    // Sets the wall-clock reading (any value, before 1970 too); monotonic time is unchanged.
    void set_system_time(SystemTime now);

    // Every pause passed to sleep_for, in order.
    std::vector<Duration> pauses() const;

    // The length of every wait_until, in order (deadline minus the time the wait began).
    std::vector<Duration> waits() const;

    std::size_t pending_timers() const;

private:
    using TimerKey = std::pair<SteadyTime, std::uint64_t>;  // due time, order of setting

    // Removes and returns the earliest timer due by `until`, moving time to its due time.
    std::optional<std::function<void()>> take_due(SteadyTime until);
    // Moves both readings forward to `when`; never backwards. Needs mutex_ held.
    void move_to_locked(SteadyTime when);

    mutable std::mutex mutex_;
    SystemTime system_now_ = kStartSystemTime;
    SteadyTime steady_now_ = kStartSteadyTime;
    std::uint64_t timers_set_ = 0;
    std::map<TimerKey, std::function<void()>> timers_;
    std::vector<Duration> pauses_;
    std::vector<Duration> waits_;
};

}  // namespace vh::platform::fake
