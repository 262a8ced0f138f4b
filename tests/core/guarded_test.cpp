#include "core/guarded.hpp"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace vh {
namespace {

// Takes and releases the lock from a destructor that runs while an exception unwinds.
struct LocksInDestructor {
    Guarded<int>& shared;
    ~LocksInDestructor() {
        auto guard = shared.lock();
        if (guard) **guard += 1;
    }
};

TEST(Guarded, ThrowWhileHoldingPoisons) {
    Guarded<int> shared(1);
    try {
        auto guard = shared.lock();
        ASSERT_TRUE(guard);
        **guard = 2;
        throw std::runtime_error("boom");
    } catch (const std::runtime_error&) {
    }
    const auto again = shared.lock();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "poisoned lock: another task failed inside");
    EXPECT_TRUE(shared.is_poisoned());
}

TEST(Guarded, OrdinaryUseDoesNotPoison) {
    Guarded<int> shared(0);
    {
        auto guard = shared.lock();
        ASSERT_TRUE(guard);
        **guard = 5;
    }
    {
        auto guard = shared.lock();
        ASSERT_TRUE(guard);
        try {
            throw std::runtime_error("handled inside");
        } catch (const std::runtime_error&) {
            **guard += 1;
        }
    }
    try {
        LocksInDestructor locker{shared};
        throw std::runtime_error("unwinding past a fresh guard");
    } catch (const std::runtime_error&) {
    }
    auto guard = shared.lock();
    ASSERT_TRUE(guard) << guard.error();
    EXPECT_EQ(**guard, 7);
}

TEST(Guarded, PoisonForTest) {
    Guarded<std::string> shared("x");
    shared.poison_for_test();
    const auto guard = shared.lock();
    ASSERT_FALSE(guard);
    EXPECT_EQ(guard.error(), kPoisonedLockText);
}

TEST(Guarded, PoisonedLockDoesNotStayHeld) {
    Guarded<int> shared(0);
    shared.poison_for_test();
    // Each refused lock() releases the mutex; a second attempt must not deadlock.
    EXPECT_FALSE(shared.lock());
    EXPECT_FALSE(shared.lock());
}

}  // namespace
}  // namespace vh
