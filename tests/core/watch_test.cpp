#include "core/watch.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace vh {
namespace {

void wait_for_waiters(const WatchReceiver<int>& rx, std::size_t count) {
    while (rx.waiting() < count) std::this_thread::yield();
}

TEST(Watch, SendWakesEveryWaiterEvenWithTheSameValue) {
    auto [tx, rx] = make_watch(7);
    WatchReceiver<int> other = rx.clone();
    bool first = false;
    bool second = false;
    std::thread a([&, r = rx.clone()]() mutable { first = r.changed(); });
    std::thread b([&] { second = other.changed(); });
    wait_for_waiters(rx, 2);
    tx.send(7);  // unchanged value, new version
    a.join();
    b.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(rx.borrow(), 7);
    EXPECT_EQ(rx.waiting(), 0U);
}

TEST(Watch, ChangedReturnsAtOnceForAVersionNotYetSeen) {
    auto [tx, rx] = make_watch(1);
    tx.send(2);
    EXPECT_TRUE(rx.changed());  // saw version 1
    WatchReceiver<int> late = rx.clone();
    tx.send(3);
    EXPECT_TRUE(late.changed());
    EXPECT_EQ(late.borrow(), 3);
}

TEST(Watch, DroppingTheSenderClosesTheChannelForWaiters) {
    auto [tx, rx] = make_watch(true);
    bool result = true;
    std::thread waiter([&, r = rx.clone()]() mutable { result = r.changed(); });
    while (rx.waiting() == 0) std::this_thread::yield();
    { auto gone = std::move(tx); }
    waiter.join();
    EXPECT_FALSE(result);
    EXPECT_TRUE(rx.is_closed());
    EXPECT_TRUE(rx.borrow());  // the last value stays readable
    EXPECT_FALSE(rx.changed());
}

}  // namespace
}  // namespace vh
