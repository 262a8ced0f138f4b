#include "rt/blocking_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <thread>

namespace vh::rt {
namespace {

using namespace std::chrono_literals;

// Waits (five seconds at most) until the pool has no thread left.
bool all_threads_end(const BlockingPool& pool) {
    const auto give_up = std::chrono::steady_clock::now() + 5s;
    while (pool.live_threads() != 0) {
        if (std::chrono::steady_clock::now() >= give_up) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// True once a thread waits for work (within a generous guard).
bool becomes_idle(const BlockingPool& pool) {
    const auto give_up = std::chrono::steady_clock::now() + 5s;
    while (pool.idle_threads() == 0) {
        if (std::chrono::steady_clock::now() >= give_up) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Every job waits until all of them run, which needs one thread per job.
TEST(BlockingPool, GrowsAThreadForEachJobThatFindsNoIdleOneUpToTheBound) {
    constexpr int kJobs = 40;
    BlockingPool pool(kJobs, 30s);
    EXPECT_EQ(pool.live_threads(), 0u);
    std::latch met(kJobs);
    std::latch done(kJobs);
    for (int i = 0; i < kJobs; ++i) {
        pool.post([&] {
            met.arrive_and_wait();
            done.count_down();
        });
    }
    done.wait();
    EXPECT_EQ(pool.live_threads(), static_cast<std::size_t>(kJobs));
}

TEST(BlockingPool, PastTheBoundAJobWaitsForTheNextFreeThread) {
    BlockingPool pool(2, 30s);
    std::latch started(2);
    std::latch gate(1);
    for (int i = 0; i < 2; ++i) {
        pool.post([&] {
            started.count_down();
            gate.wait();
        });
    }
    started.wait();
    std::latch third_ran(1);
    pool.post([&] { third_ran.count_down(); });
    EXPECT_EQ(pool.queued_jobs(), 1u);
    EXPECT_EQ(pool.live_threads(), 2u);
    gate.count_down();
    third_ran.wait();
    EXPECT_EQ(pool.live_threads(), 2u);
}

TEST(BlockingPool, AnIdleThreadIsReusedAndEndsAfterTheIdleLimit) {
    BlockingPool pool(8, 50ms);
    for (int i = 0; i < 3; ++i) {
        std::latch ran(1);
        pool.post([&] { ran.count_down(); });
        ran.wait();
        // The job's thread goes back to waiting before the next job comes.
        ASSERT_TRUE(becomes_idle(pool));
        // The one thread takes every job in turn: none is started while one is idle.
        EXPECT_EQ(pool.live_threads(), 1u);
    }
    EXPECT_TRUE(all_threads_end(pool));
    std::latch again(1);
    pool.post([&] { again.count_down(); });
    again.wait();
}

TEST(BlockingPool, StopDropsJobsNotStartedAndLaterOnesUnrun) {
    auto pool = std::make_unique<BlockingPool>(1, 30s);
    std::latch started(1);
    std::latch gate(1);
    pool->post([&] {
        started.count_down();
        gate.wait();
    });
    started.wait();
    std::atomic<int> ran{0};
    auto kept = std::make_shared<int>(0);
    pool->post([&ran, kept] { ++ran; });
    EXPECT_EQ(kept.use_count(), 2);
    pool->stop();
    EXPECT_EQ(kept.use_count(), 1);  // the dropped job was destroyed, unrun
    pool->post([&ran] { ++ran; });
    gate.count_down();
    pool.reset();  // waits for the running job's thread
    EXPECT_EQ(ran.load(), 0);
}

}  // namespace
}  // namespace vh::rt
