#include "platform/linux/system_clock.hpp"

#include <memory>
#include <system_error>
#include <thread>

#include <asio/steady_timer.hpp>

#include "rt/catch_all.hpp"
#include "rt/runtime.hpp"

namespace vh::platform {

SystemClock::SystemClock() : runtime_(rt::runtime()) {}

Clock::SystemTime SystemClock::system_now() const { return std::chrono::system_clock::now(); }

Clock::SteadyTime SystemClock::steady_now() const { return std::chrono::steady_clock::now(); }

void SystemClock::sleep_for(Duration pause) { std::this_thread::sleep_for(pause); }

void SystemClock::call_after(Duration delay, std::function<void()> fn) {
    // The pending handler holds the timer, so the timer lives exactly until it has fired.
    auto timer = std::make_shared<asio::steady_timer>(runtime_.worker_executor(), delay);
    timer->async_wait([timer, fn = std::move(fn)](const std::error_code& error) mutable {
        if (error) return;  // cancelled: the run time is shutting down
        rt::run_guarded(fn);
    });
}

}  // namespace vh::platform
