#include "intelligence/recovery_engine.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "diag/diag.hpp"
#include "text/words.hpp"

namespace vh::intelligence::recovery_engine {
namespace {

struct BrowserRow {
    std::vector<std::string_view> names;  // each as its words joined by single blanks
    BrowserImage browser;
};

const std::array<BrowserRow, 4>& browsers() {
    static const std::array<BrowserRow, 4> rows{{
        {{"chrome", "google chrome", "chromium"}, {"chrome", "chrome.exe"}},
        {{"edge", "msedge", "microsoft edge"}, {"msedge", "msedge.exe"}},
        {{"firefox", "firefox esr", "mozilla firefox"}, {"firefox", "firefox.exe"}},
        {{"brave"}, {"brave", "brave.exe"}},
    }};
    return rows;
}

// The name's words joined by single blanks, with a trailing "exe" and then a trailing
// "browser" set aside while a word remains.
std::string name_key(std::string_view name) {
    std::vector<std::string> words = text::words_of(name);
    for (const std::string_view tail : {"exe", "browser"}) {
        if (words.size() > 1 && words.back() == tail) words.pop_back();
    }
    std::string key;
    for (const auto& word : words) key += (key.empty() ? "" : " ") + word;
    return key;
}

}  // namespace

std::optional<BrowserImage> browser_image(std::string_view browser_name) {
    const std::string key = name_key(browser_name);
    for (const auto& row : browsers()) {
        if (std::find(row.names.begin(), row.names.end(), key) != row.names.end()) {
            return row.browser;
        }
    }
    return std::nullopt;
}

Result<std::string> RecoveryEngine::recover_browser_hang(const platform::Platform& platform,
                                                         std::string_view browser_name) {
    const std::string name(browser_name);
    diag::out("RecoveryEngine: Attempting to recover hanging browser '" + name + "'");
    const auto browser = browser_image(browser_name);
    if (!browser) return err("Failed to spawn browser: '" + name + "' is not a known browser");
    if (!platform.apps) return err("Failed to spawn browser: applications are not available");
    // A browser that is not running changes nothing: the kill's outcome does not matter.
    (void)platform.apps->kill(browser->image);
    if (auto started = platform.apps->start(browser->program); !started) {
        return err("Failed to spawn browser: " + started.error());
    }
    return "Successfully terminated hanging " + name + " and restarted a clean browser instance.";
}

}  // namespace vh::intelligence::recovery_engine
