#include "platform/fake/fake_clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/diag_capture.hpp"

namespace vh::platform::fake {
namespace {

using namespace std::chrono_literals;
using Duration = Clock::Duration;

TEST(FakeClock, SleepRecordsEachPauseAndMovesBothReadingsOn) {
    FakeClock clock;
    const auto wall = clock.system_now();
    const auto steady = clock.steady_now();
    clock.sleep_for(1s);
    clock.sleep_for(500ms);
    clock.sleep_for(1s);
    EXPECT_EQ(clock.pauses(), (std::vector<Duration>{1000ms, 500ms, 1000ms}));
    EXPECT_EQ(clock.system_now() - wall, 2500ms);
    EXPECT_EQ(clock.steady_now() - steady, 2500ms);
}

TEST(FakeClock, StartsAtFixedReadings) {
    FakeClock clock;
    EXPECT_EQ(clock.system_now(), FakeClock::kStartSystemTime);
    EXPECT_EQ(clock.steady_now(), FakeClock::kStartSteadyTime);
    EXPECT_TRUE(clock.pauses().empty());
    EXPECT_EQ(clock.pending_timers(), 0u);
}

TEST(FakeClock, AdvanceFiresDueTimersInDueOrderWithTiesInSettingOrder) {
    FakeClock clock;
    const auto start = clock.steady_now();
    std::vector<std::string> fired;
    std::vector<Duration> fired_at;
    const auto timer = [&](std::string name) {
        return [&, name] {
            fired.push_back(name);
            fired_at.push_back(clock.steady_now() - start);
        };
    };
    clock.call_after(3s, timer("c"));
    clock.call_after(2s, timer("b1"));
    clock.call_after(1s, [&, a = timer("a")] {
        a();
        // Set from inside a callback: due at 1.5 s, still within the advance.
        clock.call_after(500ms, timer("a-follow"));
    });
    clock.call_after(2s, timer("b2"));
    clock.call_after(5s, timer("late"));

    clock.advance(0s);
    EXPECT_TRUE(fired.empty());
    clock.advance(4s);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "a-follow", "b1", "b2", "c"}));
    EXPECT_EQ(fired_at, (std::vector<Duration>{1s, 1500ms, 2s, 2s, 3s}));
    EXPECT_EQ(clock.steady_now() - start, 4s);
    EXPECT_EQ(clock.pending_timers(), 1u);

    clock.advance(1s);
    EXPECT_EQ(fired.back(), "late");
    EXPECT_EQ(clock.pending_timers(), 0u);
}

TEST(FakeClock, SleepFiresTimersFallingDueDuringThePause) {
    FakeClock clock;
    int fired = 0;
    clock.call_after(2s, [&] { ++fired; });
    clock.sleep_for(1s);
    EXPECT_EQ(fired, 0);
    clock.sleep_for(1s);
    EXPECT_EQ(fired, 1);
}

TEST(FakeClock, SystemTimeIsSettableEvenBefore1970) {
    FakeClock clock;
    const auto steady = clock.steady_now();
    const Clock::SystemTime before_epoch{-std::chrono::hours(24 * 365)};
    clock.set_system_time(before_epoch);
    EXPECT_EQ(clock.system_now(), before_epoch);
    EXPECT_EQ(clock.steady_now(), steady);
    clock.advance(90s);
    EXPECT_EQ(clock.system_now(), before_epoch + 90s);
}

TEST(FakeClock, ThrowingCallbackIsReportedAndLaterTimersStillFire) {
    test::DiagCapture capture;
    FakeClock clock;
    bool later_fired = false;
    clock.call_after(1s, [] { throw std::runtime_error("boom"); });
    clock.call_after(2s, [&] { later_fired = true; });
    clock.advance(2s);
    EXPECT_TRUE(later_fired);
    EXPECT_EQ(capture.err_lines(), std::vector<std::string>{"Runtime: task failed: boom"});
}

TEST(FakeClock, TimersSetFromSeveralThreadsAllFire) {
    constexpr int kThreads = 4;
    constexpr int kTimersEach = 100;
    FakeClock clock;
    int fired = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kTimersEach; ++i) {
                clock.call_after(std::chrono::milliseconds(t * kTimersEach + i), [&] { ++fired; });
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(clock.pending_timers(), std::size_t{kThreads * kTimersEach});
    clock.advance(1s);
    EXPECT_EQ(fired, kThreads * kTimersEach);
}

}  // namespace
}  // namespace vh::platform::fake
