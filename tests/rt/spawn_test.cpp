#include "rt/spawn.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/guarded.hpp"
#include "support/diag_capture.hpp"

namespace vh::rt {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

struct ThrowCase {
    const char* name;
    std::function<void()> job;
    const char* text;
};

const ThrowCase kThrowCases[] = {
    {"std::exception", [] { throw std::runtime_error("boom"); }, "task failed: boom"},
    {"anything else", [] { throw 42; }, "task failed: unknown exception"},
};

TEST(Spawn, RunsTheTaskOnAWorkerOfTheProcessRunTime) {
    std::promise<std::thread::id> ran_on;
    auto ran_on_future = ran_on.get_future();
    spawn([&] { ran_on.set_value(std::this_thread::get_id()); });
    EXPECT_NE(ran_on_future.get(), std::this_thread::get_id());
}

// With one worker, tasks run in the order they were spawned, so the second task starts only
// after the first has failed and been reported.
TEST(Spawn, ThrowingTaskPrintsOneLineAndTheNextTaskStillRuns) {
    for (const ThrowCase& c : kThrowCases) {
        SCOPED_TRACE(c.name);
        test::DiagCapture capture;
        std::latch next_ran(1);
        Runtime rt(1, 1);
        spawn(rt, c.job);
        spawn(rt, [&] { next_ran.count_down(); });
        next_ran.wait();
        EXPECT_EQ(capture.err_lines(), Lines{std::string("Runtime: ") + c.text});
        EXPECT_TRUE(capture.out_lines().empty());
    }
}

TEST(Spawn, TaskThrowingWhileHoldingALockPoisonsItAndTheProcessGoesOn) {
    test::DiagCapture capture;
    Guarded<int> shared(0);
    std::latch next_ran(1);
    Runtime rt(1, 1);
    spawn(rt, [&] {
        auto guard = shared.lock();
        guard.value().get() = 1;
        throw std::runtime_error("boom");
    });
    spawn(rt, [&] { next_ran.count_down(); });
    next_ran.wait();

    const auto again = shared.lock();
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error(), "poisoned lock: another task failed inside");
    EXPECT_EQ(capture.err_lines(), Lines{"Runtime: task failed: boom"});
}

TEST(SpawnBlocking, GivesTheJobsValue) {
    Runtime rt(1, 2);
    auto number = spawn_blocking(rt, [] { return 42; });
    auto nothing = spawn_blocking(rt, [] {});
    auto owned = spawn_blocking(rt, [] { return std::make_unique<int>(7); });
    static_assert(std::is_same_v<decltype(number), std::future<Result<int>>>);
    static_assert(std::is_same_v<decltype(nothing), std::future<Result<void>>>);

    const Result<int> n = number.get();
    ASSERT_TRUE(n.has_value()) << n.error();
    EXPECT_EQ(*n, 42);
    EXPECT_TRUE(nothing.get().has_value());
    Result<std::unique_ptr<int>> o = owned.get();
    ASSERT_TRUE(o.has_value()) << o.error();
    EXPECT_EQ(**o, 7);
}

TEST(SpawnBlocking, RunsOnTheProcessRunTimeWhenNoneIsGiven) {
    auto job = spawn_blocking([] { return std::string("done"); });
    EXPECT_EQ(job.get().value_or(""), "done");
}

TEST(SpawnBlocking, JobReturningAResultGivesItUnnested) {
    Runtime rt(1, 1);
    auto failed = spawn_blocking(rt, []() -> Result<int> { return err("e"); });
    auto fine = spawn_blocking(rt, []() -> Result<int> { return 3; });
    static_assert(std::is_same_v<decltype(failed), std::future<Result<int>>>);
    const Result<int> f = failed.get();
    ASSERT_FALSE(f.has_value());
    EXPECT_EQ(f.error(), "e");
    EXPECT_EQ(fine.get().value_or(0), 3);
}

TEST(SpawnBlocking, ThrowingJobGivesTheFailureTextAndPrintsNothing) {
    test::DiagCapture capture;
    Runtime rt(1, 1);
    for (const ThrowCase& c : kThrowCases) {
        SCOPED_TRACE(c.name);
        const Result<void> result = spawn_blocking(rt, c.job).get();
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.text);
    }
    EXPECT_TRUE(capture.err_lines().empty());
}

TEST(SpawnBlocking, DroppingTheFutureNeverBlocksAndTheJobStillFinishes) {
    std::latch release(1);
    std::promise<void> finished;
    auto finished_future = finished.get_future();
    std::promise<void> dropped;
    auto dropped_future = dropped.get_future();
    Runtime rt(1, 1);
    auto job = spawn_blocking(rt, [&] {
        release.wait();
        finished.set_value();
        return 5;
    });

    // The future is dropped on a helper thread, so a drop that blocked shows as a missed
    // deadline instead of a hung test.
    std::thread dropper([&dropped, abandoned = std::move(job)]() mutable {
        { auto gone = std::move(abandoned); }
        dropped.set_value();
    });
    const bool drop_returned = dropped_future.wait_for(10s) == std::future_status::ready;
    release.count_down();
    dropper.join();
    EXPECT_TRUE(drop_returned);
    finished_future.get();
}

}  // namespace
}  // namespace vh::rt
