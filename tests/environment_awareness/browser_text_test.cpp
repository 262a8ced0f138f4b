#include "environment_awareness/browser_text.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"
#include "text/utf8.hpp"

namespace vh::environment_awareness::browser_context_engine {
namespace {

const std::string kSmile = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
const std::string kReplacement = "\xEF\xBF\xBD";

HistoryEntry entry(std::string url, std::string title) {
    return {std::move(url), std::move(title), "2024-01-01 00:00:00", "chrome"};
}

TEST(PickYesterdayArticle, TheFirstReadingEntryWinsElseTheNewest) {
    struct Case {
        std::vector<HistoryEntry> history;
        std::string chosen;
    };
    const Case cases[] = {
        {{entry("a/x", "Home"), entry("b/news/1", "B")}, "b/news/1"},
        {{entry("a/x", "Thread list"), entry("b/blog", "B")}, "a/x"},  // "read" inside a word
        {{entry("a/x", "READ ME")}, "a/x"},
        {{entry("a/1", "Home"), entry("c/2", "Shop")}, "a/1"},
        {{entry("a/1", "Home"), entry("c/ARTICLE/2", "Shop")}, "c/ARTICLE/2"},
        {{entry("a/1", "Home"), entry("c/2", "An Article")}, "c/2"},
    };
    for (const Case& c : cases) {
        const auto picked = pick_yesterday_article(c.history);
        ASSERT_TRUE(picked) << c.chosen;
        EXPECT_EQ(picked->url, c.chosen);
    }
    const auto none = pick_yesterday_article({});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "No browser history entries found from yesterday.");
}

TEST(ParseCloseResult, OnlyOneObjectWithBothKeysInRange) {
    struct Case {
        std::string output;
        std::optional<CloseResult> parsed;
    };
    const Case cases[] = {
        {R"({"closedCount":2,"closedTitles":["A","B"]})", CloseResult{2, {"A", "B"}}},
        {"  {\"closedTitles\":[\"X\"],\"closedCount\":1,\"more\":true}\n", CloseResult{1, {"X"}}},
        {R"({"closedCount":-1,"closedTitles":[]})", CloseResult{-1, {}}},
        {R"({"closedCount":2147483647,"closedTitles":[]})", CloseResult{2147483647, {}}},
        {R"({"closedCount":-2147483648,"closedTitles":[]})", CloseResult{-2147483647 - 1, {}}},
        {R"({"closedCount":2147483648,"closedTitles":[]})", std::nullopt},
        {R"({"closedCount":-2147483649,"closedTitles":[]})", std::nullopt},
        {R"({"closedCount":1.0,"closedTitles":[]})", std::nullopt},
        {R"({"closedCount":"1","closedTitles":[]})", std::nullopt},
        {R"({"closedCount":1,"closedTitles":[1]})", std::nullopt},
        {R"({"closedCount":1,"closedTitles":"A"})", std::nullopt},
        {R"({"closedCount":1})", std::nullopt},
        {R"({"closedTitles":[]})", std::nullopt},
        {"WARNING: x\n{\"closedCount\":1,\"closedTitles\":[\"A\"]}", std::nullopt},
        {"{\"closedCount\":1,\"closedTitles\":[]} {}", std::nullopt},
        {"[]", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_close_result(c.output), c.parsed) << c.output;
    }
}

TEST(CloseSentence, FourSentences) {
    struct Case {
        std::optional<std::string> output;
        std::string sentence;
    };
    const Case cases[] = {
        {R"({"closedCount":2,"closedTitles":["A","B"]})",
         "Successfully closed 2 duplicate tab(s): A, B"},
        {"  {\"closedTitles\":[\"X\"],\"closedCount\":1,\"more\":true}\n",
         "Successfully closed 1 duplicate tab(s): X"},
        {R"({"closedCount":0,"closedTitles":[]})", "No duplicate tabs were found."},
        {R"({"closedCount":-1,"closedTitles":[]})", "No duplicate tabs were found."},
        {R"({"closedCount":1})", "No duplicate tabs were found or unable to clean tabs."},
        {"not json", "No duplicate tabs were found or unable to clean tabs."},
        {std::nullopt, "Failed to execute tab cleaner script."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(close_sentence(c.output), c.sentence) << c.output.value_or("(none)");
    }
}

TEST(TabCleanerScript, IsTheGoldenScript) {
    const auto golden =
        test::read_file(std::filesystem::path(VH_TEST_FIXTURES_DIR) / "browser" / "tab_cleaner.ps1");
    ASSERT_TRUE(golden);
    EXPECT_EQ(tab_cleaner_script(), *golden);
    // The tab's own window takes the focus before the tab is selected and Ctrl+W is sent.
    const std::string script(tab_cleaner_script());
    const auto focus = script.find("$window.SetFocus()");
    const auto select = script.find("$pattern.Select()");
    const auto keys = script.find("SendWait('^{w}')");
    ASSERT_NE(focus, std::string::npos);
    EXPECT_LT(focus, select);
    EXPECT_LT(select, keys);
}

TEST(PageTextFromHtml, DeletesTagsAndFoldsWhiteSpace) {
    struct Case {
        std::string html;
        std::string text;
    };
    const Case cases[] = {
        {"<html><body><h1>Hi</h1>\n<p>there   now</p></body></html>", "Hi there now"},
        {"a <> b", "a <> b"},                    // no character inside: not a tag
        {"a < b < c> d", "a d"},                // from the first "<" to the first ">"
        {"x > y <open", "x > y <open"},          // a "<" with no ">" after it stays
        {"a\t\r\n\u00A0\u2003b", "a b"},        // every White_Space run is one blank
        {"<p>\u00E9t\u00E9</p>", "\u00E9t\u00E9"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(page_text_from_html(c.html), c.text) << c.html;
    }
}

TEST(PageTextFromHtml, KeepsTheFirst4000Utf16Units) {
    // 3,999 units, then U+1F600 whose second unit would be the 4,001st.
    const std::string page = std::string(3999, 'a') + kSmile + std::string(997, 'b');
    const std::string text = page_text_from_html(page);
    EXPECT_EQ(text, std::string(3999, 'a') + kReplacement);
    EXPECT_EQ(page_text_from_html(std::string(5000, 'c')), std::string(4000, 'c'));
    EXPECT_EQ(page_text_from_html("<b>" + std::string(3998, 'a') + kSmile + "</b>z"),
              std::string(3998, 'a') + kSmile);
}

// The single-quoted literals of a PowerShell command, decoded (each doubled quote mark read as
// one); nothing when a literal is left open.
std::optional<std::vector<std::string>> single_quoted_literals(const std::string& command) {
    const auto is_quote = [](char32_t cp) {
        return cp == U'\'' || cp == U'\u2018' || cp == U'\u2019' || cp == U'\u201A' ||
               cp == U'\u201B';
    };
    std::vector<std::string> literals;
    bool in_double = false;
    for (std::size_t pos = 0; pos < command.size();) {
        const char32_t cp = text::next_code_point(command, pos);
        if (cp == U'"') in_double = !in_double;
        if (in_double || !is_quote(cp)) continue;
        std::string literal;
        for (;;) {
            if (pos >= command.size()) return std::nullopt;
            const std::size_t start = pos;
            const char32_t inner = text::next_code_point(command, pos);
            if (!is_quote(inner)) {
                literal += command.substr(start, pos - start);
                continue;
            }
            std::size_t after = pos;
            if (after < command.size() && is_quote(text::next_code_point(command, after))) {
                literal += command.substr(start, pos - start);  // a doubled mark is one mark
                pos = after;
                continue;
            }
            break;
        }
        literals.push_back(literal);
    }
    return literals;
}

TEST(FetchCommand, TheAddressIsItsOneLiteralAndCannotEndIt) {
    const std::string address = "http://x/a'b\u2019c\u2018;calc;'";
    EXPECT_EQ(powershell_literal(address), "'http://x/a''b\u2019\u2019c\u2018\u2018;calc;'''");
    EXPECT_EQ(powershell_literal("\u201A\u201B"), "'\u201A\u201A\u201B\u201B'");
    const std::string command = fetch_command(address);
    EXPECT_NE(command.find("'http://x/a''b\u2019\u2019c\u2018\u2018;calc;'''"), std::string::npos);
    const auto literals = single_quoted_literals(command);
    ASSERT_TRUE(literals) << command;
    EXPECT_EQ(*literals, std::vector<std::string>{address}) << command;
    EXPECT_NE(command.find("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36"),
              std::string::npos);
}

TEST(IsFetchableAddress, HttpOrHttpsWithAHostAndLowerCaseStart) {
    struct Case {
        std::string url;
        bool fetched;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/page", true}, {"https://example.com", true},
        {"HTTP://127.0.0.1/page", false},     {"file:///etc/hostname", false},
        {"http:", false},                     {"http://", false},
        {"httpx://example.com", false},       {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_fetchable_address(c.url), c.fetched) << c.url;
}

TEST(PageExcerpt, ExactlyThe300FirstCharacters) {
    std::string screen;
    for (int i = 0; i < 250; ++i) screen += "\u00E9" + kSmile + "ab";  // 1,000 characters
    std::string first300;
    for (int i = 0; i < 75; ++i) first300 += "\u00E9" + kSmile + "ab";
    EXPECT_EQ(page_excerpt(screen),
              "Browser Intelligence: Extracted page content (first 300 characters):\n\n" +
                  first300 + "\n\n(Configure Groq API key in settings for a natural summary)");
    EXPECT_EQ(summary_prompt("T"),
              "You are VORN OS, a premium personal assistant. Summarize the following web page "
              "content. Keep it structured, highly informative, and concise.\n\nContent:\nT");
    EXPECT_EQ(model_failure("no \"route\""),
              "Failed to query Groq reasoning model: \"no \\\"route\\\"\"");
}

}  // namespace
}  // namespace vh::environment_awareness::browser_context_engine
