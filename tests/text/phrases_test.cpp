#include "text/phrases.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace vh::text {
namespace {

TEST(TextPhrases, ContainsAnyMatchesSubstringsAndSkipsEmptyPhrases) {
    constexpr std::array<std::string_view, 3> phrases = {"mad", "", "shut up"};
    EXPECT_TRUE(contains_any("i made it", phrases));
    EXPECT_TRUE(contains_any("please shut up now", phrases));
    EXPECT_FALSE(contains_any("shutup", phrases));
    EXPECT_FALSE(contains_any("", phrases));
    constexpr std::array<std::string_view, 1> only_empty = {""};
    EXPECT_FALSE(contains_any("anything", only_empty));
}

TEST(TextPhrases, ReplaceAllGoesLeftToRightWithoutOverlap) {
    struct Case {
        std::string_view text, from, to, expected;
    };
    const Case cases[] = {
        {"a  b", "  ", " ", "a b"},
        {"a   b", "  ", " ", "a  b"},     // three blanks: one pair replaced, one left
        {"a    b", "  ", " ", "a  b"},
        {"wait...ok", "...", "... ", "wait... ok"},
        {"....", "...", "... ", "... ."},
        {"x, y, z", ", ", "... ", "x... y... z"},
        {"aaa", "a", "aa", "aaaaaa"},      // replacements are not searched again
        {"", "a", "b", ""},
        {"text", "", "x", "text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.from));
        EXPECT_EQ(replace_all(c.text, c.from, c.to), c.expected);
    }
}

}  // namespace
}  // namespace vh::text
