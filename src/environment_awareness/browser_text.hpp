#pragma once
// The pure pieces of the browser context engine: where the history files are, the tab
// cleaner's script and report, the page fetch command, page text from HTML, the summary's
// prompt and excerpt, and the choice of yesterday's article. No seams but the environment and
// the file system that history_sources looks at.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "environment_awareness/browser_context_engine.hpp"
#include "platform/env.hpp"

namespace vh::environment_awareness::browser_context_engine {

// ------------------------------------------------------------------------------ history

enum class HistoryFormat { Chromium, Firefox };

struct HistorySource {
    std::string browser;  // "chrome", "edge", "brave" or "firefox"
    std::filesystem::path file;
    HistoryFormat format = HistoryFormat::Chromium;

    friend bool operator==(const HistorySource&, const HistorySource&) = default;
};

// The history files that exist, in reading order. With config = $XDG_CONFIG_HOME (absolute),
// else $HOME/.config: chrome = config/google-chrome/Default/History, else
// config/chromium/Default/History; edge = config/microsoft-edge/Default/History; brave =
// config/BraveSoftware/Brave-Browser/Default/History; firefox = places.sqlite in the first entry
// of $HOME/.mozilla/firefox, in listing order, whose name contains ".default" and that holds one.
// HOME counts only when non-empty and absolute. Anything that is missing or cannot be listed
// leaves its source out.
std::vector<HistorySource> history_sources(const platform::Env& env);

inline constexpr std::string_view kNoHistoryFromYesterday =
    "No browser history entries found from yesterday.";

// The entry "yesterday_article" opens, from a newest-first list: the first whose lower-cased
// address contains "article", "news" or "blog", or whose lower-cased title contains "article"
// or "read"; none matching, the first entry. An empty list fails with kNoHistoryFromYesterday.
Result<HistoryEntry> pick_yesterday_article(const std::vector<HistoryEntry>& history);

// ---------------------------------------------------------------------------- tab cleaner

inline constexpr std::string_view kTabCleanerFailed = "Failed to execute tab cleaner script.";
inline constexpr std::string_view kNoDuplicateTabs = "No duplicate tabs were found.";
inline constexpr std::string_view kNoDuplicatesOrUnable =
    "No duplicate tabs were found or unable to clean tabs.";

// The PowerShell script that closes duplicate tabs through UI Automation: in each browser
// window (chrome, msedge, brave, firefox) every tab whose name was already seen in that window
// (case ignored) is focused, selected and closed with Ctrl+W; it prints one line of JSON with
// closedCount and closedTitles.
std::string_view tab_cleaner_script();

// The cleaner's report: one JSON object, with only white space around it, holding closedCount
// (a JSON integer within the 32-bit signed range) and closedTitles (a list of texts); other keys
// are ignored. Anything else gives none.
std::optional<CloseResult> parse_close_result(std::string_view output);

// The sentence for the cleaner's standard output (none: it could not run or failed):
// kTabCleanerFailed; kNoDuplicatesOrUnable when the output is not a report; kNoDuplicateTabs
// when it closed nothing; else "Successfully closed <n> duplicate tab(s): <titles joined by ', '>".
// The output is trimmed of white space first.
std::string close_sentence(std::optional<std::string_view> cleaner_output);

// ------------------------------------------------------------------------ page and summary

inline constexpr std::string_view kPageUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36";
inline constexpr std::size_t kPageTextUnits = 4000;

// Whether the summary fetches the address: its first four bytes are "http" (case counts) and it
// is an absolute http or https address naming a host.
bool is_fetchable_address(std::string_view url);

// The text of a page: every "<", one or more characters other than ">", then ">" deleted; every
// run of white space (the White_Space property) made one blank; the first kPageTextUnits UTF-16
// units kept (a halved pair leaves U+FFFD). Takes valid UTF-8.
std::string page_text_from_html(std::string_view html);

// The text as one PowerShell single-quoted string literal. Each of ' U+2018 U+2019 U+201A
// U+201B is doubled, as PowerShell ends a single-quoted string at any of them.
std::string powershell_literal(std::string_view text);

// The PowerShell command that fetches the page with kPageUserAgent and prints its text made as
// page_text_from_html makes it (an empty line on any failure). The address is its only
// single-quoted literal.
std::string fetch_command(std::string_view url);

inline constexpr std::string_view kNothingToSummarize =
    "I was unable to retrieve the page content or detect text on the screen to summarize.";

// The model's prompt: the fixed request, "\n\nContent:\n" and the text.
std::string summary_prompt(std::string_view text);

// The reply without a model: the fixed lead, two line feeds, the first 300 characters of the
// text (code points), two line feeds and the hint to configure a key.
std::string page_excerpt(std::string_view text);

// "Failed to query Groq reasoning model: " and the error in its quoted debugging form.
std::string model_failure(std::string_view error);

}  // namespace vh::environment_awareness::browser_context_engine
