#include "platform/clock.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>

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

}  // namespace vh::platform
