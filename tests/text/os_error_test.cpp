#include "text/os_error.hpp"

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

namespace vh::text {
namespace {

TEST(TextOsError, SystemMessageWithTheNumber) {
    struct Case {
        int error_number;
        const char* expected;
    };
    const Case cases[] = {
        {ENOENT, "No such file or directory (os error 2)"},
        {EEXIST, "File exists (os error 17)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(os_error_text(c.error_number), c.expected);
    }
}

TEST(TextOsError, UnknownNumberStillNamesIt) {
    const std::string text = os_error_text(98765);
    EXPECT_NE(text.find("98765"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(" (os error 98765)")) << text;
}

}  // namespace
}  // namespace vh::text
