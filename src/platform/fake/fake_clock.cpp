#include "platform/fake/fake_clock.hpp"

#include <utility>

#include "rt/catch_all.hpp"

namespace vh::platform::fake {

Clock::SystemTime FakeClock::system_now() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return system_now_;
}

Clock::SteadyTime FakeClock::steady_now() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return steady_now_;
}

void FakeClock::sleep_for(Duration pause) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pauses_.push_back(pause);
    }
    advance(pause);
}

void FakeClock::call_after(Duration delay, std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    timers_.emplace(TimerKey{steady_now_ + delay, timers_set_++}, std::move(fn));
}

bool FakeClock::wait_until(SteadyTime deadline, const std::function<bool()>& ready,
                           std::stop_token stop) {
    Duration remaining{0};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (deadline > steady_now_) remaining = deadline - steady_now_;
        waits_.push_back(remaining);
    }
    if (ready()) return true;
    if (stop.stop_requested()) return false;
    advance(remaining);
    return false;
}

bool FakeClock::wait_for_completion(SteadyTime deadline, const Completion& done,
                                    std::stop_token stop) {
    return wait_until(deadline, [&done] { return done.is_complete(); }, std::move(stop));
}

bool FakeClock::pause_unless_stopped(Duration pause, std::stop_token stop) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pauses_.push_back(pause);
    }
    if (stop.stop_requested()) return false;
    advance(pause);
    return !stop.stop_requested();
}

void FakeClock::advance(Duration step) {
    SteadyTime target;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        target = steady_now_ + step;
    }
    while (auto fn = take_due(target)) {
        rt::run_guarded(*fn);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    move_to_locked(target);
}

void FakeClock::set_system_time(SystemTime now) {
    std::lock_guard<std::mutex> lock(mutex_);
    system_now_ = now;
}

std::vector<Clock::Duration> FakeClock::pauses() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pauses_;
}

std::vector<Clock::Duration> FakeClock::waits() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waits_;
}

std::size_t FakeClock::pending_timers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timers_.size();
}

std::optional<std::function<void()>> FakeClock::take_due(SteadyTime until) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (timers_.empty() || timers_.begin()->first.first > until) return std::nullopt;
    auto node = timers_.extract(timers_.begin());
    move_to_locked(node.key().first);
    return std::move(node.mapped());
}

void FakeClock::move_to_locked(SteadyTime when) {
    if (when <= steady_now_) return;
    system_now_ += when - steady_now_;
    steady_now_ = when;
}

}  // namespace vh::platform::fake
