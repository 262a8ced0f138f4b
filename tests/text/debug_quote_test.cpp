#include "text/debug_quote.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vh::text {
namespace {

using namespace std::string_literals;

TEST(TextDebugQuote, EscapesQuotesControlsAndInvisibles) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"ab", R"("ab")"},
        {"", R"("")"},
        {R"(a"b\c)", R"("a\"b\\c")"},
        {"l1\nl2\r\t\0"s, R"("l1\nl2\r\t\0")"},
        {"\u0007", R"("\u{7}")"},
        {"\u200B", R"("\u{200b}")"},        // Cf
        {"\u00A0", R"("\u{a0}")"},          // Zs other than the space
        {"a b", R"("a b")"},
        {"\u3000", R"("\u{3000}")"},        // Zs
        {"\u2028\u2029", R"("\u{2028}\u{2029}")"},  // Zl, Zp
        {"\uE000", R"("\u{e000}")"},        // Co
        {"\u0378", R"("\u{378}")"},         // Cn
        {"\U000E0001", R"("\u{e0001}")"},   // Cf outside the BMP
        {"é", R"("é")"},
        {"e\u0301😀", "\"e\u0301😀\""},     // combining mark and emoji kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(debug_quote(c.input), c.expected);
    }
}

TEST(TextEscapeControls, EscapesOnlyWhatCouldBreakOrRestyleALine) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"", ""},
        {"plain \"quoted\" back\\slash é 😀", "plain \"quoted\" back\\slash é 😀"},
        {"\r\nFAKE LOG LINE", R"(\r\nFAKE LOG LINE)"},
        {"a\tb\0c"s, R"(a\tb\0c)"},
        {"\x1b[31mred\x7f", R"(\u{1b}[31mred\u{7f})"},
        {"\u0085next\u009b", R"(\u{85}next\u{9b})"},       // C1 controls
        {"\u2028\u2029", R"(\u{2028}\u{2029})"},          // line and paragraph separators
        {"\u00a0\u200b", "\u00a0\u200b"},                  // invisible but harmless: kept
        {"\xff\xc2\n", "\xff\xc2\\n"},                     // not UTF-8: bytes kept
        {"\xe2\x80", "\xe2\x80"},                          // a cut-off sequence at the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escape_controls(c.input), c.expected) << debug_quote(c.input);
    }
}

TEST(TextDebugQuote, ListForm) {
    struct Case {
        std::vector<std::string> items;
        std::string expected;
    };
    const Case cases[] = {
        {{"a", "b"}, R"(["a", "b"])"},
        {{}, "[]"},
        {{"x\"y"}, R"(["x\"y"])"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(debug_quote_list(c.items), c.expected);
    }
}

TEST(TextDebugQuote, OptionForm) {
    EXPECT_EQ(debug_option(std::nullopt), "None");
    EXPECT_EQ(debug_option(std::optional<std::string>("chrome")), R"(Some("chrome"))");
    EXPECT_EQ(debug_option(std::optional<std::string>("a\nb")), R"(Some("a\nb"))");
    EXPECT_EQ(debug_option(std::optional<std::string>("a\"b.txt")), R"(Some("a\"b.txt"))");
}

}  // namespace
}  // namespace vh::text
