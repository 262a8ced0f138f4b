#include "text/utf8.hpp"

#include <string>

#include <gtest/gtest.h>

namespace vh::text {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";  // U+FFFD

TEST(TextUtf8, LossyReplacesEachMaximalIllFormedSubpart) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const std::string ascii20(20, 'x');
    const Case cases[] = {
        {"é😀", "é😀"},
        {"", ""},
        {"a\xff" "b", "a" + kFffd + "b"},
        {"\xe2\x82", kFffd},
        {"\xe2\x82" "A", kFffd + "A"},
        {"\xed\xa0\x80", kFffd + kFffd + kFffd},
        {"\xc0\xaf", kFffd + kFffd},
        {"\xf4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        // Bad bytes between and after runs long enough for the word-at-a-time ASCII scan.
        {ascii20 + "\x80" + ascii20 + "é\xff", ascii20 + kFffd + ascii20 + "é" + kFffd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string out = utf8_lossy(c.input);
        EXPECT_EQ(out, c.expected);
        EXPECT_TRUE(is_valid_utf8(out));
    }
}

TEST(TextUtf8, Utf16LossyReplacesUnpairedSurrogates) {
    struct Case {
        std::u16string input;
        std::string expected;
    };
    const Case cases[] = {
        {u"", ""},
        {u"é\U0001F600", "é😀"},
        {std::u16string{u'a', 0xD800, u'b'}, "a" + kFffd + "b"},  // lead without trail
        {std::u16string{0xDE00, u'x'}, kFffd + "x"},              // trail without lead
        {std::u16string{u'x', 0xD83D}, "x" + kFffd},              // lead at the very end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf16_lossy(c.input), c.expected) << c.expected;
    }
}

TEST(TextUtf8, IsValidUtf8) {
    struct Case {
        std::string input;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ascii text, longer than one word", true},
        {"é€😀\xef\xbf\xbf", true},  // U+FFFF is a noncharacter but well formed
        {"a\xff" "b", false},
        {"\xe2\x82", false},           // cut short
        {"\xc0\xaf", false},           // overlong
        {"\xed\xa0\x80", false},       // surrogate
        {"\xf4\x90\x80\x80", false},   // above U+10FFFF
        {"123456789\x80", false},      // after a whole ASCII word
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.input), c.valid) << c.input;
    }
}

TEST(TextUtf8, TruncateEndsOnACharacterBoundary) {
    struct Case {
        std::string input;
        std::size_t expected_size;
    };
    const std::string more(40, 'z');
    const Case cases[] = {
        {std::string(600, 'a'), 500},
        {std::string(499, 'a') + "é" + more, 499},
        {std::string(498, 'a') + "€" + more, 498},
        {std::string(497, 'a') + "😀" + more, 497},
        {std::string(496, 'a') + "😀" + more, 500},  // the character fits exactly
        {std::string(500, 'a'), 500},
        {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.size());
        const std::string out = truncate_utf8(c.input, 500);
        EXPECT_EQ(out, c.input.substr(0, c.expected_size));
        EXPECT_TRUE(is_valid_utf8(out));
    }
}

TEST(Utf8, TruncateUtf16UnitsCountsUnitsAndMarksAHalvedPair) {
    struct Case {
        std::string input;
        std::size_t max_units;
        std::string expected;
    };
    const Case cases[] = {
        {"abcdef", 4, "abcd"},
        {"ab", 4, "ab"},
        {"", 4, ""},
        {"é€ab", 3, "é€a"},             // one unit each
        {"a😀b", 3, "a😀"},             // the pair fits exactly
        {"ab😀", 3, "ab\uFFFD"},       // only its first unit fits
        {"abc😀", 3, "abc"},            // nothing of it fits
        {"😀😀", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input + " / " + std::to_string(c.max_units));
        EXPECT_EQ(truncate_utf16_units(c.input, c.max_units), c.expected);
    }
}

}  // namespace
}  // namespace vh::text
