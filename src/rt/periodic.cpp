#include "rt/periodic.hpp"

#include "rt/catch_all.hpp"

namespace vh::rt {

struct PeriodicState {
    PeriodicState(platform::Clock& c, platform::Clock::Duration p, std::function<void()> f)
        : clock(c), period(p), pass(std::move(f)) {}

    platform::Clock& clock;
    const platform::Clock::Duration period;
    std::function<void()> pass;
    std::atomic<bool> stopped{false};
};

namespace {

// Sets the timer for the next pass; the pass re-arms only after it has ended.
void arm(const std::shared_ptr<PeriodicState>& state) {
    state->clock.call_after(state->period, [state] {
        if (state->stopped.load()) return;
        run_guarded(state->pass);
        if (!state->stopped.load()) arm(state);
    });
}

}  // namespace

void PeriodicTask::stop() noexcept {
    if (state_) state_->stopped.store(true);
}

bool PeriodicTask::is_stopped() const noexcept { return state_ && state_->stopped.load(); }

PeriodicTask spawn_periodic(platform::Clock& clock, platform::Clock::Duration period,
                            std::function<void()> pass) {
    auto state = std::make_shared<PeriodicState>(clock, period, std::move(pass));
    arm(state);
    return PeriodicTask(std::move(state));
}

}  // namespace vh::rt
