#include <chrono>
#include <future>
#include <stop_token>
#include <thread>

#include <gtest/gtest.h>

#include "platform/fake/fake_clock.hpp"
#include "platform/linux/system_clock.hpp"

namespace vh::platform {
namespace {

using namespace std::chrono_literals;

TEST(FakeClockWait, ChecksOnceAndJumpsToTheDeadlineUnlessReadyOrStopped) {
    struct Case {
        const char* name;
        bool ready;
        bool stopped;
        bool result;
        Clock::Duration moved;
    };
    const Case cases[] = {
        {"ready", true, false, true, 0s},
        {"not ready", false, false, false, 3s},
        {"stopped", false, true, false, 0s},
    };
    for (const auto& c : cases) {
        fake::FakeClock clock;
        std::stop_source stop;
        if (c.stopped) stop.request_stop();
        int probes = 0;
        const auto start = clock.steady_now();
        const bool result = clock.wait_until(
            start + 3s, [&] { return ++probes, c.ready; }, stop.get_token());
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(probes, 1) << c.name;
        EXPECT_EQ(clock.steady_now() - start, c.moved) << c.name;
        EXPECT_EQ(clock.waits(), std::vector<Clock::Duration>{3s}) << c.name;
    }
}

TEST(SystemClockWait, EndsOnReadinessOnDeadlineAndOnStop) {
    SystemClock clock;
    std::stop_source never;
    EXPECT_FALSE(clock.wait_until(clock.steady_now(), [] { return false; }, never.get_token()));
    EXPECT_TRUE(clock.wait_until(Clock::SteadyTime::max(), [] { return true; },
                                 never.get_token()));

    // Without a limit only the stop request can end it.
    std::stop_source stop;
    std::promise<void> waiting;
    std::thread stopper([&] {
        waiting.get_future().wait();
        stop.request_stop();
    });
    bool told = false;
    const bool result = clock.wait_until(
        Clock::SteadyTime::max(),
        [&] {
            if (!told) waiting.set_value();
            told = true;
            return false;
        },
        stop.get_token());
    stopper.join();
    EXPECT_FALSE(result);
}

}  // namespace
}  // namespace vh::platform
