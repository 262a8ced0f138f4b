#include "text/unicode.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/uchar.h>

namespace vh::text {
namespace {

struct MappingCase {
    std::string input;
    std::string expected;
};

TEST(TextUnicode, ToLowerIsFullAndKnowsFinalSigma) {
    const MappingCase cases[] = {
        {"HeLLo", "hello"},
        {"İ", "i\xCC\x87"},  // i followed by U+0307 COMBINING DOT ABOVE
        {"ΣΑΣ ΟΔΟΣ", "σας οδος"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_lower(c.input), c.expected) << c.input;
    }
}

TEST(TextUnicode, ToLowerGivesTheSameResultForAsciiAndOtherText) {
    const std::string long_ascii(100, 'A');
    const MappingCase cases[] = {
        {"HELLO World 123 !?", "hello world 123 !?"},
        {std::string("A\0B", 3), std::string("a\0b", 3)},
        {long_ascii, std::string(100, 'a')},
        {long_ascii + "\xC3\x89", std::string(100, 'a') + "\xC3\xA9"},  // ... É -> ... é
        {"Stra\xC3\x9F" "E \xC3\x84\xC3\x96", "stra\xC3\x9F" "e \xC3\xA4\xC3\xB6"},  // Straße ÄÖ
        {"AB\xCE\xA3", "ab\xCF\x82"},  // ABΣ -> abς: final sigma after ASCII letters
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_lower(c.input), c.expected) << c.input;
    }
    // Every ASCII character alone (lowered without ICU) against the same character followed by
    // a non-ASCII one (the whole text through ICU).
    const std::string e_acute = "\xC3\xA9";
    for (int code = 0; code < 0x80; ++code) {
        const std::string alone(1, static_cast<char>(code));
        const std::string mixed = to_lower(alone + e_acute);
        ASSERT_EQ(mixed.substr(mixed.size() - e_acute.size()), e_acute) << code;
        EXPECT_EQ(to_lower(alone), mixed.substr(0, mixed.size() - e_acute.size())) << code;
    }
}

TEST(TextUnicode, UpperFirstMapsOnlyTheFirstCodePoint) {
    const MappingCase cases[] = {
        {"ßa", "SSa"},
        {"élan", "Élan"},
        {"ﬁx", "FIx"},
        {"1a", "1a"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(upper_first(c.input), c.expected) << c.input;
    }
}

TEST(TextUnicode, CharacterProperties) {
    struct Case {
        char32_t cp;
        bool upper;
        bool alphabetic;
        bool alphanumeric;
        bool white;
    };
    const Case cases[] = {
        {U'A', true, true, true, false},
        {U'É', true, true, true, false},
        {U'Ⅷ', true, true, true, false},   // Nl, and Uppercase through Other_Uppercase
        {U'a', false, true, true, false},
        {U'1', false, false, true, false},
        {U'ǅ', false, true, true, false},   // title case is not upper case
        {U'٣', false, false, true, false},  // Nd outside ASCII
        {U'½', false, false, true, false},  // No
        {U'!', false, false, false, false},
        {U' ', false, false, false, true},
        {U'\u00A0', false, false, false, true},
        {U'\u2028', false, false, false, true},
        {U'\u200B', false, false, false, false},  // zero width space is not White_Space
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.cp));
        EXPECT_EQ(is_upper(c.cp), c.upper);
        EXPECT_EQ(is_alphabetic(c.cp), c.alphabetic);
        EXPECT_EQ(is_alphanumeric(c.cp), c.alphanumeric);
        EXPECT_EQ(is_white_space(c.cp), c.white);
    }
}

// ASCII white space is answered without ICU; the answer must be ICU's for every ASCII code point
// and for the first ones above it (U+0085 NEXT LINE is white space, U+00A0 too).
TEST(TextUnicode, WhiteSpaceAgreesWithIcuAroundAscii) {
    for (char32_t cp = 0; cp <= 0xA0; ++cp) {
        EXPECT_EQ(is_white_space(cp),
                  u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_WHITE_SPACE) != 0)
            << static_cast<unsigned>(cp);
    }
}

TEST(TextUnicode, TrimAndSplitUseWhiteSpaceProperty) {
    struct Case {
        std::string input;
        std::string trimmed;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"\u00A0 a\u3000b \u2028", "a\u3000b", {"a", "b"}},
        {"\u200Bx", "\u200Bx", {"\u200Bx"}},
        {"", "", {}},
        {" \t\n ", "", {}},
        {"one  two\tthree", "one  two\tthree", {"one", "two", "three"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(trim(c.input), c.trimmed);
        EXPECT_EQ(split_white(c.input), c.words);
    }
}

TEST(TextUnicode, LengthAndSubstringCountCodePoints) {
    struct LengthCase {
        std::string input;
        std::size_t length;
    };
    const LengthCase lengths[] = {{"", 0}, {"abc", 3}, {"héllo", 5}, {"😀a€", 3}};
    for (const auto& c : lengths) {
        EXPECT_EQ(length_cp(c.input), c.length) << c.input;
    }

    struct SubstrCase {
        std::string input;
        std::size_t start;
        std::size_t count;
        std::string expected;
    };
    const SubstrCase slices[] = {
        {"héllo", 1, 3, "éll"},
        {"abc", 5, 2, ""},
        {"abc", 1, 100, "bc"},
        {"😀a€", 2, 1, "€"},
        {"abc", 0, 0, ""},
    };
    for (const auto& c : slices) {
        EXPECT_EQ(substr_cp(c.input, c.start, c.count), c.expected)
            << c.input << " " << c.start << " " << c.count;
    }
}

}  // namespace
}  // namespace vh::text
