#pragma once
// Fixed repairs tried before an action gives up. The browser repair ends a hanging browser and
// starts it again; it blocks the calling thread while the platform ends and starts programs.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "platform/platform.hpp"

namespace vh::intelligence::recovery_engine {

// The browser a name means, chosen from its lower-cased form, first match wins: "chrome",
// "edge", "firefox", "brave". Other names mean no known browser.
struct BrowserImage {
    std::string_view program;  // the table key the platform starts: chrome, msedge, ...
    std::string_view image;    // the image ended: chrome.exe, msedge.exe, ...
};
std::optional<BrowserImage> browser_image(std::string_view browser_name);

class RecoveryEngine {
public:
    // Prints "RecoveryEngine: Attempting to recover hanging browser '<name>'", ends the named
    // browser's image (only that browser; an unknown name ends nothing; the outcome of the kill
    // is ignored), then starts the browser again: a known one by its program name, any other
    // name through the opener. Success: "Successfully terminated hanging <name> and restarted a
    // clean browser instance."; a start that failed: "Failed to spawn browser: <error>".
    static Result<std::string> recover_browser_hang(const platform::Platform& platform,
                                                    std::string_view browser_name);
};

}  // namespace vh::intelligence::recovery_engine
