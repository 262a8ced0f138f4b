#include "core/shared_guarded.hpp"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace vh {
namespace {

TEST(SharedGuarded, ReadersShareAndWritersChange) {
    SharedGuarded<std::string> value("a");
    {
        auto first = value.read();
        auto second = value.read();  // two readers at once
        ASSERT_TRUE(first && second);
        EXPECT_EQ(**first, "a");
        EXPECT_EQ(**second, "a");
    }
    {
        auto writer = value.write();
        ASSERT_TRUE(writer);
        **writer = "b";
    }
    EXPECT_EQ(**value.read(), "b");
}

TEST(SharedGuarded, PoisoningRefusesBothKindsOfLock) {
    struct Case {
        const char* name;
        bool through_reader;
    };
    for (const Case c : {Case{"unwinding writer", false}, Case{"unwinding reader", true},
                         Case{"test hook", false}}) {
        SharedGuarded<int> value(1);
        if (std::string(c.name) == "test hook") {
            value.poison_for_test();
        } else {
            try {
                if (c.through_reader) {
                    auto reader = value.read();
                    throw std::runtime_error("fail");
                }
                auto writer = value.write();
                throw std::runtime_error("fail");
            } catch (const std::runtime_error&) {
            }
        }
        EXPECT_TRUE(value.is_poisoned()) << c.name;
        EXPECT_EQ(value.read().error(), kPoisonedLockText) << c.name;
        EXPECT_EQ(value.write().error(), kPoisonedLockText) << c.name;
    }
}

}  // namespace
}  // namespace vh
