#include "text/case_fold.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace vh::text {
namespace {

TEST(TextCaseFold, LowerCodePointIsTheFullMappingOfThatCodePointAlone) {
    struct Case {
        char32_t cp;
        std::string expected;
    };
    const Case cases[] = {
        {U'A', "a"},
        {U'z', "z"},
        {U'7', "7"},
        {U'İ', "i\xCC\x87"},  // i followed by U+0307 COMBINING DOT ABOVE
        {U'ẞ', "ß"},
        {U'\u212A', "k"},     // KELVIN SIGN
        {U'Σ', "σ"},          // no final-sigma context for one code point
        {U'É', "é"},
        {U'\uE000', "\xEE\x80\x80"},
        {U'😀', "😀"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lower_code_point(c.cp), c.expected) << static_cast<unsigned>(c.cp);
    }
}

TEST(TextCaseFold, LowerEachMapsEveryCodePointOnItsOwn) {
    EXPECT_EQ(lower_each("ΟΔΟΣ"), "οδοσ");
    EXPECT_EQ(lower_each("Notepad \u212Aholo"), "notepad kholo");
    EXPECT_EQ(lower_each("REMEMBER İstanbul"), "remember i\xCC\x87stanbul");
    EXPECT_EQ(lower_each(""), "");
}

TEST(TextCaseFold, FindWordIgnoringCaseGivesPositionsInTheTextItself) {
    struct Case {
        std::string text;
        std::string phrase;
        std::size_t from;
        std::optional<TextSpan> expected;
    };
    const Case cases[] = {
        {"summarize it", "it", 0, TextSpan{10, 12}},
        {"close IT", "it", 0, TextSpan{6, 8}},
        {"edit the notes", "it", 0, std::nullopt},         // inside a longer word
        {"edit it", "it", 0, TextSpan{5, 7}},               // the word after a non-word hit
        {"thistle this", "this", 0, TextSpan{8, 12}},
        {"open it_now", "it", 0, TextSpan{5, 7}},           // underscore is not a letter
        {"it2", "it", 0, std::nullopt},                     // digits count as word characters
        {"İ it", "it", 0, TextSpan{3, 5}},                  // İ is two bytes, its lower form three
        {"ẞ it", "it", 0, TextSpan{4, 6}},
        {"\u212A it", "it", 0, TextSpan{4, 6}},
        {"\u212Aholo", "kholo", 0, TextSpan{0, 7}},         // Kelvin sign matches "k" in place
        {"İt", "it", 0, std::nullopt},                      // its lower form is i + U+0307 + t
        {"İ", "i", 0, std::nullopt},                        // a match must end on a code point
        {"it and it", "it", 1, TextSpan{7, 9}},
        {"This Page", "this page", 0, TextSpan{0, 9}},
        {"", "it", 0, std::nullopt},
        {"it", "", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_word_ignoring_case(c.text, c.phrase, c.from), c.expected)
            << c.text << " / " << c.phrase;
    }
}

}  // namespace
}  // namespace vh::text
