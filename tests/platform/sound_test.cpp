#include "platform/sound.hpp"

#include <gtest/gtest.h>

namespace vh::platform {
namespace {

TEST(SampleFormat, ShortNames) {
    EXPECT_EQ(sample_format_name(SampleFormat::I16), "I16");
    EXPECT_EQ(sample_format_name(SampleFormat::U16), "U16");
    EXPECT_EQ(sample_format_name(SampleFormat::F32), "F32");
}

}  // namespace
}  // namespace vh::platform
