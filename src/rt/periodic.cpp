#include "rt/periodic.hpp"

#include <mutex>

#include "rt/catch_all.hpp"

namespace vh::rt {

// The pending timer holds the state, and the state holds the pass. A pass often holds what owns
// the clock (the application), which holds the pending timer: a cycle. stop() breaks it by
// letting go of the pass at once, not when the timer next fires (a clock destroyed with the
// timer still pending never fires it).
struct PeriodicState {
    using Pass = std::function<void()>;

    PeriodicState(platform::Clock& c, platform::Clock::Duration p, Pass f)
        : clock(c), period(p), pass(std::make_shared<Pass>(std::move(f))) {}

    // The pass to run, or null once stopped. One object shared by every run (a pass may keep
    // its own state from run to run); a run under way holds it until it returns.
    std::shared_ptr<Pass> current_pass() {
        const std::lock_guard lock(mutex);
        return pass;
    }

    void stop() {
        std::shared_ptr<Pass> dropped;  // destroyed outside the lock
        const std::lock_guard lock(mutex);
        stopped.store(true);
        dropped = std::move(pass);
    }

    platform::Clock& clock;
    const platform::Clock::Duration period;
    std::mutex mutex;
    std::shared_ptr<Pass> pass;  // guarded by mutex
    std::atomic<bool> stopped{false};
};

namespace {

// Sets the timer for the next pass; the pass re-arms only after it has ended.
void arm(const std::shared_ptr<PeriodicState>& state) {
    state->clock.call_after(state->period, [state] {
        if (const auto pass = state->current_pass()) run_guarded(*pass);
        if (!state->stopped.load()) arm(state);
    });
}

}  // namespace

void PeriodicTask::stop() noexcept {
    if (state_) state_->stop();
}

bool PeriodicTask::is_stopped() const noexcept { return state_ && state_->stopped.load(); }

PeriodicTask spawn_periodic(platform::Clock& clock, platform::Clock::Duration period,
                            std::function<void()> pass) {
    auto state = std::make_shared<PeriodicState>(clock, period, std::move(pass));
    arm(state);
    return PeriodicTask(std::move(state));
}

}  // namespace vh::rt
