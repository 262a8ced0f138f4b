#include "environment_awareness/tab_cleaner.hpp"

#include <array>
#include <string_view>

#include "environment_awareness/browser_text.hpp"
#include "environment_awareness/powershell.hpp"

namespace vh::environment_awareness::browser_context_engine {
namespace {

constexpr std::array<std::string_view, 4> kBrowserImages{"chrome.exe", "msedge.exe", "brave.exe",
                                                         "firefox.exe"};

}  // namespace

std::string PowerShellTabCleaner::close_duplicate_tabs() {
    const auto output = run_powershell(platform_, tab_cleaner_script());
    return close_sentence(output ? std::optional<std::string_view>(*output) : std::nullopt);
}

std::string LinuxTabCleaner::close_duplicate_tabs() {
    if (!platform_.apps) return std::string(kNoDuplicatesOrUnable);
    for (const std::string_view image : kBrowserImages) {
        if (platform_.apps->is_running(image)) return std::string(kNoDuplicatesOrUnable);
    }
    return std::string(kNoDuplicateTabs);
}

std::unique_ptr<TabCleaner> make_tab_cleaner(const platform::Platform& platform) {
    if (powershell_enabled(platform)) return std::make_unique<PowerShellTabCleaner>(platform);
    return std::make_unique<LinuxTabCleaner>(platform);
}

}  // namespace vh::environment_awareness::browser_context_engine
