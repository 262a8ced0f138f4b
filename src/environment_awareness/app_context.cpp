#include "environment_awareness/app_context.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::environment_awareness::app_context {
namespace {

// Every browser the program table starts, by the names its processes run as: chrome and
// google-chrome, chromium and chromium-browser, msedge and microsoft-edge, firefox and
// firefox-esr, brave and brave-browser.
constexpr std::array<std::string_view, 6> kBrowsers = {"chrome",  "chromium", "msedge",
                                                       "microsoft-edge", "firefox", "brave"};
constexpr std::array<std::string_view, 5> kEditors = {"code", "notepad", "sublime", "devenv",
                                                      "cursor"};
constexpr std::array<std::string_view, 4> kTerminals = {"cmd", "powershell", "wt", "bash"};
constexpr std::string_view kFileExplorer = "explorer.exe";

struct ContainsRule {
    std::span<const std::string_view> needles;  // any one contained decides
    AppCategory category;
};

// Tried in order, so "codec.exe" is an Editor and "newtool.exe" (it holds "wt") a Terminal.
constexpr std::array<ContainsRule, 3> kContainsRules = {{
    {kBrowsers, AppCategory::Browser},
    {kEditors, AppCategory::Editor},
    {kTerminals, AppCategory::Terminal},
}};

std::string lower(std::string_view name) { return text::to_lower(text::utf8_lossy(name)); }

bool contains_any(std::string_view haystack, std::span<const std::string_view> needles) {
    return std::any_of(needles.begin(), needles.end(), [haystack](std::string_view needle) {
        return haystack.find(needle) != std::string_view::npos;
    });
}

AppCategory categorise(std::string_view lower_name) {
    for (const ContainsRule& rule : kContainsRules) {
        if (contains_any(lower_name, rule.needles)) return rule.category;
    }
    return lower_name == kFileExplorer ? AppCategory::FileExplorer : AppCategory::Other;
}

}  // namespace

bool is_browser_process(std::string_view process_name) {
    return contains_any(lower(process_name), kBrowsers);
}

bool is_file_explorer(std::string_view process_name) {
    return lower(process_name) == kFileExplorer;
}

AppContextInfo capture(std::string_view process_name) {
    return AppContextInfo{categorise(lower(process_name)), std::string(process_name)};
}

}  // namespace vh::environment_awareness::app_context
