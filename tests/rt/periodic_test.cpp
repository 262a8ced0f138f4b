#include "rt/periodic.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fake/fake_clock.hpp"
#include "support/diag_capture.hpp"

namespace vh::rt {
namespace {

using namespace std::chrono_literals;
using platform::fake::FakeClock;
using std::chrono::seconds;

struct Checkpoint {
    seconds at;  // since the task was started
    int passes;  // passes run by then
};

TEST(SpawnPeriodic, SleepsFirstThenRunsOnePassPerPeriod) {
    const std::vector<std::vector<Checkpoint>> runs = {
        {{0s, 0}, {299s, 0}, {300s, 1}, {900s, 3}},
        {{900s, 3}},  // passes re-armed during one advance fire within it too
    };
    for (const auto& checkpoints : runs) {
        FakeClock clock;
        int passes = 0;
        const auto start = clock.steady_now();
        spawn_periodic(clock, 300s, [&] { ++passes; });
        for (const Checkpoint& point : checkpoints) {
            clock.advance(start + point.at - clock.steady_now());
            EXPECT_EQ(passes, point.passes) << "at " << point.at.count() << " s";
        }
        EXPECT_EQ(clock.pending_timers(), 1u);
    }
}

TEST(SpawnPeriodic, ThrowingPassPrintsItsLineAndTheNextPassStillRuns) {
    test::DiagCapture capture;
    FakeClock clock;
    int passes = 0;
    spawn_periodic(clock, 300s, [&] {
        if (++passes == 1) throw std::runtime_error("boom");
    });
    clock.advance(300s);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(capture.err_lines(), std::vector<std::string>{"Runtime: task failed: boom"});
    clock.advance(300s);
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(capture.err_lines().size(), 1u);
}

// A pass that outlasts the period: the next one is timed from the end of this one, so passes
// never overlap. Were the timer set before the pass, the pass's own sleep would fire the next.
TEST(SpawnPeriodic, NextPassIsTimedFromTheEndOfTheLastSoPassesNeverOverlap) {
    FakeClock clock;
    const auto start = clock.steady_now();
    std::vector<seconds> started_at;
    int running = 0;
    int most_running = 0;
    spawn_periodic(clock, 300s, [&] {
        started_at.push_back(std::chrono::duration_cast<seconds>(clock.steady_now() - start));
        most_running = std::max(most_running, ++running);
        if (running == 1) clock.sleep_for(400s);  // an overlapping pass must not nest for ever
        --running;
    });
    clock.advance(1800s);
    EXPECT_EQ(most_running, 1);
    EXPECT_EQ(started_at, (std::vector<seconds>{300s, 1000s, 1700s}));
}

TEST(SpawnPeriodic, StopEndsTheRepetition) {
    FakeClock clock;
    int passes = 0;
    PeriodicTask task = spawn_periodic(clock, 300s, [&] { ++passes; });
    EXPECT_FALSE(task.is_stopped());
    clock.advance(300s);
    task.stop();
    EXPECT_TRUE(task.is_stopped());
    clock.advance(900s);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(clock.pending_timers(), 0u);
}

// The pass is one object for every run: what a pass keeps changes from one run to the next.
TEST(SpawnPeriodic, APassKeepsItsOwnStateFromOneRunToTheNext) {
    FakeClock clock;
    std::vector<int> seen;
    spawn_periodic(clock, 300s, [&seen, count = 0]() mutable { seen.push_back(++count); });
    clock.advance(900s);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

// What the pass holds is let go at stop(), while the timer is still pending: a pass that holds
// the owner of the clock would otherwise keep both alive for ever. A pass that stops its own
// task still runs to its end with everything it holds.
TEST(SpawnPeriodic, StopLetsGoOfThePassAtOnceButNotInTheMiddleOfIt) {
    FakeClock clock;
    auto held = std::make_shared<int>(7);
    const std::weak_ptr<int> watch = held;
    PeriodicTask task = spawn_periodic(clock, 300s, [held = std::move(held)] {});
    EXPECT_FALSE(watch.expired());
    task.stop();
    EXPECT_EQ(clock.pending_timers(), 1u);
    EXPECT_TRUE(watch.expired());

    PeriodicTask self;
    int value_after_stop = 0;
    auto own = std::make_shared<int>(11);
    const std::weak_ptr<int> watch_own = own;
    self = spawn_periodic(clock, 300s, [&, own = std::move(own)] {
        self.stop();
        value_after_stop = *own;
    });
    clock.advance(600s);
    EXPECT_EQ(value_after_stop, 11);
    EXPECT_TRUE(watch_own.expired());
    EXPECT_EQ(clock.pending_timers(), 0u);
}

}  // namespace
}  // namespace vh::rt
