#include "core/one_shot.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace vh {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(OneShot, TheReceiverCompletesOnceWithTheValueOrAsClosed) {
    {
        auto [sender, receiver] = make_one_shot<std::string>();
        std::thread later([&sender] {
            std::this_thread::sleep_for(10ms);
            EXPECT_TRUE(sender.send("hello"));
        });
        EXPECT_EQ(receiver.wait_until(std::nullopt), OneShotWait::Value);
        EXPECT_EQ(receiver.take(), "hello");
        EXPECT_EQ(receiver.take(), std::nullopt);
        later.join();
        EXPECT_FALSE(sender.send("again"));  // used once already
    }
    {
        auto [sender, receiver] = make_one_shot<std::string>();
        { const auto gone = std::move(sender); }
        EXPECT_EQ(receiver.wait_until(std::nullopt), OneShotWait::Closed);
    }
    {
        auto [sender, receiver] = make_one_shot<int>();
        const auto start = Clock::now();
        EXPECT_EQ(receiver.wait_until(start + 30ms), OneShotWait::TimedOut);
        EXPECT_GE(Clock::now() - start, 30ms);
    }
}

TEST(OneShot, ASendToAReceiverThatHasGoneFails) {
    auto [sender, receiver] = make_one_shot<int>();
    { const auto gone = std::move(receiver); }
    EXPECT_FALSE(sender.send(1));
}

TEST(OneShot, TheWakerEndsAWaitOnTheSameConditionVariable) {
    auto [sender, receiver] = make_one_shot<int>();
    bool done = false;
    const OneShotWaker waker = receiver.waker();
    std::thread worker([&] {
        std::this_thread::sleep_for(10ms);
        waker.with_lock([&] { done = true; });
    });
    EXPECT_EQ(receiver.wait_until(std::nullopt, [&] { return done; }), OneShotWait::Woken);
    worker.join();

    // With both ready, either may be reported, and each is the one that is ready.
    bool saw_value = false;
    bool saw_woken = false;
    for (int i = 0; i < 200 && !(saw_value && saw_woken); ++i) {
        auto [s, r] = make_one_shot<int>();
        ASSERT_TRUE(s.send(7));
        const OneShotWait outcome = r.wait_until(std::nullopt, [] { return true; });
        saw_value = saw_value || outcome == OneShotWait::Value;
        saw_woken = saw_woken || outcome == OneShotWait::Woken;
        EXPECT_TRUE(outcome == OneShotWait::Value || outcome == OneShotWait::Woken);
    }
    EXPECT_TRUE(saw_value);
    EXPECT_TRUE(saw_woken);
}

}  // namespace
}  // namespace vh
