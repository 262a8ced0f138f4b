#include "rt/serial_queue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vh::rt {
namespace {

// An owner as the speech output and the replies keep one: the queue and what the worker did,
// under one lock.
struct Owner {
    std::mutex mutex;
    std::condition_variable idle;
    SerialQueue<int> queue{"test-serial"};
    std::vector<int> handled;
    int starts = 0;
    int in_work = 0;
    int most_in_work = 0;
    bool refuse_start = false;

    Result<void> start(std::function<void()> body) {
        ++starts;  // called with the lock held
        if (refuse_start) return err("no thread today");
        std::thread(std::move(body)).detach();
        return ok();
    }

    void work() {
        while (true) {
            int item = 0;
            {
                std::lock_guard lock(mutex);
                auto next = queue.take();
                if (!next) {
                    idle.notify_all();
                    return;
                }
                item = *next;
                most_in_work = std::max(most_in_work, ++in_work);
            }
            std::this_thread::yield();
            std::lock_guard lock(mutex);
            handled.push_back(item);
            --in_work;
        }
    }

    Result<void> add(int item) {
        std::lock_guard lock(mutex);
        queue.push(item);
        return queue.ensure_worker([this](std::function<void()> body) { return start(body); },
                                   [this] { work(); });
    }

    void wait_idle() {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return !queue.worker_running(); });
    }
};

TEST(SerialQueue, OneWorkerHandlesEveryItemInOrderAndEndsWhenNoneWaits) {
    Owner owner;
    for (int i = 0; i < 2000; ++i) ASSERT_TRUE(owner.add(i));
    owner.wait_idle();
    std::vector<int> expected(2000);
    for (int i = 0; i < 2000; ++i) expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(owner.handled, expected);
    EXPECT_EQ(owner.most_in_work, 1);
    const int starts = owner.starts;
    EXPECT_GE(starts, 1);

    // The worker has ended: the next item starts a new one.
    ASSERT_TRUE(owner.add(5000));
    owner.wait_idle();
    EXPECT_EQ(owner.starts, starts + 1);
    EXPECT_EQ(owner.handled.back(), 5000);
}

TEST(SerialQueue, AWorkerThatCannotStartLeavesTheItemsForTheNextCall) {
    Owner owner;
    owner.refuse_start = true;
    const auto refused = owner.add(1);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "no thread today");
    EXPECT_FALSE(owner.add(2));
    {
        std::lock_guard lock(owner.mutex);
        EXPECT_FALSE(owner.queue.worker_running());
        EXPECT_EQ(owner.queue.items().size(), 2U);
        owner.refuse_start = false;
    }
    ASSERT_TRUE(owner.add(3));
    owner.wait_idle();
    EXPECT_EQ(owner.handled, (std::vector<int>{1, 2, 3}));
}

TEST(SerialQueue, NothingWaitingStartsNoWorker) {
    Owner owner;
    std::lock_guard lock(owner.mutex);
    EXPECT_TRUE(owner.queue.ensure_worker({}, [] { FAIL() << "no worker was due"; }));
    EXPECT_FALSE(owner.queue.worker_running());
}

}  // namespace
}  // namespace vh::rt
