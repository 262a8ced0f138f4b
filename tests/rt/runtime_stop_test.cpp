#include <gtest/gtest.h>

#include "rt/runtime.hpp"

namespace vh::rt {
namespace {

TEST(RuntimeStop, ReportsStoppedAndTheDestructorStillJoins) {
    Runtime runtime(1, 1);
    EXPECT_FALSE(runtime.stopped());
    runtime.stop();
    runtime.stop();  // a second stop is harmless
    EXPECT_TRUE(runtime.stopped());
}

}  // namespace
}  // namespace vh::rt
