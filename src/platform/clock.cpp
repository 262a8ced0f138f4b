#include "platform/clock.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace vh::platform {

bool Clock::wait_until(SteadyTime deadline, const std::function<bool()>& ready,
                       std::stop_token stop) {
    constexpr auto kSlice = std::chrono::milliseconds(50);
    // Nothing notifies this variable: it only lets a stop request cut a slice short.
    std::mutex mutex;
    std::condition_variable_any wake;
    while (true) {
        if (ready()) return true;
        if (stop.stop_requested()) return false;
        const SteadyTime now = steady_now();
        if (now >= deadline) return false;
        const Duration slice = std::min<Duration>(kSlice, deadline - now);
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait_for(lock, stop, slice, [] { return false; });
    }
}

bool Clock::wait_for_completion(SteadyTime deadline, const Completion& done,
                                std::stop_token stop) {
    return done.wait_until(deadline, std::move(stop));
}

bool Clock::pause_unless_stopped(Duration pause, std::stop_token stop) {
    const SteadyTime now = steady_now();
    const SteadyTime end = pause >= SteadyTime::max() - now ? SteadyTime::max() : now + pause;
    const Completion never;
    (void)never.wait_until(end, stop);
    return !stop.stop_requested();
}

}  // namespace vh::platform
