#include "core/never_destroyed.hpp"

#include <string>

#include <gtest/gtest.h>

namespace vh {
namespace {

struct OtherTag {};

TEST(NeverDestroyed, OneInstancePerTypeAndTag) {
    std::string& first = never_destroyed<std::string>("created once");
    std::string& second = never_destroyed<std::string>("ignored");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second, "created once");

    std::string& tagged = never_destroyed<std::string, OtherTag>("tagged");
    EXPECT_NE(&tagged, &first);
    EXPECT_EQ(tagged, "tagged");
}

}  // namespace
}  // namespace vh
