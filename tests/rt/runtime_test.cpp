#include "rt/runtime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <thread>

#include "rt/spawn.hpp"

namespace vh::rt {
namespace {

TEST(Runtime, ProcessRunTimeHasTheDefaultSizesAndIsOneObject) {
    const std::size_t expected_workers =
        std::max<std::size_t>(4, std::thread::hardware_concurrency());
    EXPECT_EQ(Runtime::default_worker_threads(), expected_workers);
    EXPECT_EQ(runtime().worker_threads(), expected_workers);
    EXPECT_EQ(runtime().blocking_bound(), Runtime::kBlockingBound);
    EXPECT_EQ(&runtime(), &runtime());
}

// The workers run as many tasks at once as they are, the blocking pool as many as its bound:
// every task waits until all of them have arrived, which only happens when they all run side by
// side.
TEST(Runtime, OwnRunTimeRunsAsManyTasksAtOnceAsEachPoolAllows) {
    std::latch workers_met(2);
    std::latch blocking_met(3);
    std::latch all_done(5);
    Runtime rt(2, 3);
    EXPECT_EQ(rt.worker_threads(), 2u);
    EXPECT_EQ(rt.blocking_bound(), 3u);
    for (int i = 0; i < 2; ++i) {
        spawn(rt, [&] {
            workers_met.arrive_and_wait();
            all_done.count_down();
        });
    }
    for (int i = 0; i < 3; ++i) {
        static_cast<void>(spawn_blocking(rt, [&] {
            blocking_met.arrive_and_wait();
            all_done.count_down();
        }));
    }
    all_done.wait();
}

// A job waiting on the blocking pool never holds up the workers: here the job waits for a task
// spawned after it, with one thread in each pool.
TEST(Runtime, WaitingBlockingJobDoesNotHoldUpTheWorkers) {
    std::latch task_ran(1);
    Runtime rt(1, 1);
    auto job = spawn_blocking(rt, [&] {
        task_ran.wait();
        return 7;
    });
    spawn(rt, [&] { task_ran.count_down(); });
    const Result<int> result = job.get();
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, 7);
}

TEST(Runtime, SizesAreAtLeastOne) {
    Runtime rt(0, 0);
    EXPECT_EQ(rt.worker_threads(), 1u);
    EXPECT_EQ(rt.blocking_bound(), 1u);
    std::latch ran(1);
    spawn(rt, [&] { ran.count_down(); });
    ran.wait();
}

}  // namespace
}  // namespace vh::rt
