#pragma once
// Fixed repairs tried before an action gives up. The browser repair ends a hanging browser and
// starts it again; it blocks the calling thread while the platform ends and starts programs.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "platform/platform.hpp"

namespace vh::intelligence::recovery_engine {

// The browser a name means: the name's words (a trailing "exe" or "browser" set aside) are one
// of a browser's own names: "chrome", "google chrome", "chromium"; "edge", "msedge", "microsoft
// edge"; "firefox", "firefox esr", "mozilla firefox"; "brave". A name that merely holds such a
// word ("brave new world", "the knowledge base") means no browser.
struct BrowserImage {
    std::string_view program;  // the table key the platform starts: chrome, msedge, ...
    std::string_view image;    // the image ended: chrome.exe, msedge.exe, ...
};
std::optional<BrowserImage> browser_image(std::string_view browser_name);

class RecoveryEngine {
public:
    // Prints "RecoveryEngine: Attempting to recover hanging browser '<name>'", ends the named
    // browser's image (only that browser; the outcome of the kill is ignored), then starts the
    // browser again by its program name. Success: "Successfully terminated hanging <name> and
    // restarted a clean browser instance."; a start that failed: "Failed to spawn browser:
    // <error>". A name that is no browser's ends and starts nothing: "Failed to spawn browser:
    // '<name>' is not a known browser".
    static Result<std::string> recover_browser_hang(const platform::Platform& platform,
                                                    std::string_view browser_name);
};

}  // namespace vh::intelligence::recovery_engine
