// The real clock's timers run on the run time's workers, so its tests live with the run time's.
#include "platform/linux/system_clock.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "rt/periodic.hpp"
#include "rt/runtime.hpp"
#include "support/diag_capture.hpp"

namespace vh::platform {
namespace {

using namespace std::chrono_literals;

TEST(SystemClock, ReadingsAreTheSystemsAndSleepPausesTheThread) {
    SystemClock clock;
    const auto wall_before = std::chrono::system_clock::now();
    const auto steady_before = std::chrono::steady_clock::now();
    const auto wall = clock.system_now();
    const auto steady = clock.steady_now();
    clock.sleep_for(20ms);
    const auto steady_after = std::chrono::steady_clock::now();
    EXPECT_GE(wall, wall_before);
    EXPECT_LE(wall, std::chrono::system_clock::now());
    EXPECT_GE(steady, steady_before);
    EXPECT_GE(steady_after - steady, 20ms);
}

TEST(SystemClock, CallAfterFiresOnceOnAWorkerAfterTheDelay) {
    auto rt = std::make_unique<rt::Runtime>(2, 1);
    SystemClock clock(*rt);
    std::atomic<int> calls{0};
    std::promise<std::thread::id> fired;
    auto fired_future = fired.get_future();
    const auto set_at = clock.steady_now();
    clock.call_after(20ms, [&] {
        if (++calls == 1) fired.set_value(std::this_thread::get_id());
    });
    EXPECT_NE(fired_future.get(), std::this_thread::get_id());
    EXPECT_GE(clock.steady_now() - set_at, 20ms);

    // A later timer has fired only after any repeat of the first would have.
    std::promise<void> later;
    clock.call_after(50ms, [&] { later.set_value(); });
    later.get_future().get();
    rt.reset();
    EXPECT_EQ(calls.load(), 1);
}

TEST(SystemClock, ThrowingCallbackPrintsTheRuntimeLine) {
    test::DiagCapture capture;
    auto rt = std::make_unique<rt::Runtime>(1, 1);
    SystemClock clock(*rt);
    std::promise<void> later;
    clock.call_after(1ms, [] { throw std::runtime_error("boom"); });
    // One worker: the later timer's callback starts only after the first has been reported.
    clock.call_after(30ms, [&] { later.set_value(); });
    later.get_future().get();
    rt.reset();
    EXPECT_EQ(capture.err_lines(), std::vector<std::string>{"Runtime: task failed: boom"});
}

TEST(SystemClock, PeriodicPassesOnWorkersNeverOverlap) {
    struct Shared {
        std::atomic<int> running{0};
        std::atomic<int> most_running{0};
        std::atomic<int> passes{0};
        std::latch three_passes{3};
    };
    auto shared = std::make_shared<Shared>();
    auto rt = std::make_unique<rt::Runtime>(4, 1);
    SystemClock clock(*rt);
    rt::PeriodicTask task = rt::spawn_periodic(clock, 1ms, [shared] {
        const int now_running = ++shared->running;
        int most = shared->most_running.load();
        while (now_running > most &&
               !shared->most_running.compare_exchange_weak(most, now_running)) {
        }
        // Longer than the period, with idle workers to spare: a timer set before the pass
        // ended would start the next pass alongside this one.
        std::this_thread::sleep_for(5ms);
        --shared->running;
        if (++shared->passes <= 3) shared->three_passes.count_down();
    });
    shared->three_passes.wait();
    task.stop();
    rt.reset();  // joins the workers, so no pass is left running
    EXPECT_EQ(shared->most_running.load(), 1);
    EXPECT_GE(shared->passes.load(), 3);
}

}  // namespace
}  // namespace vh::platform
