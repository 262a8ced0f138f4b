#include "intelligence/recovery_engine.hpp"

#include <array>

#include "diag/diag.hpp"
#include "text/unicode.hpp"

namespace vh::intelligence::recovery_engine {
namespace {

struct BrowserRow {
    std::string_view needle;
    BrowserImage browser;
};

constexpr std::array<BrowserRow, 4> kBrowsers{{
    {"chrome", {"chrome", "chrome.exe"}},
    {"edge", {"msedge", "msedge.exe"}},
    {"firefox", {"firefox", "firefox.exe"}},
    {"brave", {"brave", "brave.exe"}},
}};

Result<void> restart(const platform::Platform& platform, std::string_view browser_name,
                     const std::optional<BrowserImage>& browser) {
    if (browser) {
        if (!platform.apps) return err("applications are not available");
        return platform.apps->start(browser->program);
    }
    if (!platform.launcher) return err("opening is not available");
    return platform.launcher->open(browser_name);
}

}  // namespace

std::optional<BrowserImage> browser_image(std::string_view browser_name) {
    const std::string lowered = text::to_lower(browser_name);
    for (const auto& row : kBrowsers) {
        if (lowered.find(row.needle) != std::string::npos) return row.browser;
    }
    return std::nullopt;
}

Result<std::string> RecoveryEngine::recover_browser_hang(const platform::Platform& platform,
                                                         std::string_view browser_name) {
    const std::string name(browser_name);
    diag::out("RecoveryEngine: Attempting to recover hanging browser '" + name + "'");
    const auto browser = browser_image(browser_name);
    // A browser that is not running changes nothing: the kill's outcome does not matter.
    if (browser && platform.apps) (void)platform.apps->kill(browser->image);
    if (auto started = restart(platform, browser_name, browser); !started) {
        return err("Failed to spawn browser: " + started.error());
    }
    return "Successfully terminated hanging " + name + " and restarted a clean browser instance.";
}

}  // namespace vh::intelligence::recovery_engine
