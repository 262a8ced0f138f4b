#pragma once
// spawn_periodic(clock, period, pass): sleep for the period, run one pass, repeat for ever.
// Each wait is one of the clock's timers, so no thread sits waiting between passes, and the
// next timer is set only when a pass has ended, so passes never overlap. A pass that throws is
// reported as one line and the next pass still runs. The clock must outlive the task.

#include <atomic>
#include <functional>
#include <memory>

#include "platform/clock.hpp"

namespace vh::rt {

struct PeriodicState;

// A handle on a periodic task. Dropping it leaves the task running; stop() ends it.
class PeriodicTask {
public:
    PeriodicTask() = default;

    // A pass already under way finishes; no later pass runs. Never waits.
    void stop() noexcept;
    bool is_stopped() const noexcept;

private:
    friend PeriodicTask spawn_periodic(platform::Clock&, platform::Clock::Duration,
                                       std::function<void()>);
    explicit PeriodicTask(std::shared_ptr<PeriodicState> state) : state_(std::move(state)) {}

    std::shared_ptr<PeriodicState> state_;
};

PeriodicTask spawn_periodic(platform::Clock& clock, platform::Clock::Duration period,
                            std::function<void()> pass);

}  // namespace vh::rt
