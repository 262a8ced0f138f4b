#include "text/encoding.hpp"

#include <string>

#include <gtest/gtest.h>

namespace vh::text {
namespace {

TEST(TextEncoding, Base64RoundTrips) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64_encode(c.bytes), c.text);
        const auto decoded = base64_decode(c.text);
        ASSERT_TRUE(decoded) << c.text << ": " << decoded.error();
        EXPECT_EQ(*decoded, c.bytes);
    }

    std::string every_byte;
    for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
    const auto decoded = base64_decode(base64_encode(every_byte));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, every_byte);
}

TEST(TextEncoding, Base64RefusesMalformedText) {
    const char* const cases[] = {
        "Zg=",        // padding cut short
        "Zg",         // padding missing
        "Zg===",      // too much padding
        "Zm9v!",      // not in the alphabet
        "Zh==",       // leftover bits not zero
        "Zm9v YmFy",  // embedded blank
        "Zm9v\n",     // trailing line break
        "Zm9v-_==",   // URL-safe alphabet
    };
    for (const char* text : cases) {
        const auto decoded = base64_decode(text);
        EXPECT_FALSE(decoded) << text;
        EXPECT_FALSE(decoded.error().empty()) << text;
    }
}

TEST(TextEncoding, PercentEncode) {
    struct Case {
        std::string input;
        SpaceAs space;
        std::string expected;
    };
    const Case cases[] = {
        {"a b", SpaceAs::Plus, "a+b"},
        {"a b", SpaceAs::Percent20, "a%20b"},
        {"a-b.c_d~e", SpaceAs::Plus, "a-b.c_d~e"},
        {"AZaz09", SpaceAs::Plus, "AZaz09"},
        {"+&=?#/%", SpaceAs::Plus, "%2B%26%3D%3F%23%2F%25"},
        {"é", SpaceAs::Percent20, "%C3%A9"},
        {"", SpaceAs::Plus, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percent_encode(c.input, c.space), c.expected) << c.input;
    }
}

}  // namespace
}  // namespace vh::text
