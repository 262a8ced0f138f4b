#pragma once
// Fixed repairs tried before an action gives up. The browser repair ends a hanging browser and
// starts it again; it blocks the calling thread while the platform ends and starts programs.

#include <filesystem>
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

    // Prints "RecoveryEngine: Handling file not found for '<path>'", then looks directly in
    // the home folder's Downloads, Documents and Desktop (in that order, the home folder as
    // platform::home_folder gives it with the fallback) for a regular file whose lower-cased
    // name contains the missing file's lower-cased name or is contained in it. The first match
    // is printed ("RecoveryEngine: Found alternative match: <quoted path>") and returned. A
    // path without a name after its last "/" or "\" touches no folder.
    static std::optional<std::string> recover_file_not_found(
        const platform::Platform& platform, std::string_view path,
        const std::optional<std::filesystem::path>& home_fallback);

    // Downloads the address to the destination again, three attempts at most. Over the HTTP
    // client when the platform has one (only a 2xx with its whole body counts; the bytes replace
    // the destination whole), else with PowerShell's Invoke-WebRequest (an attempt counts when
    // PowerShell succeeds and the destination exists). A failed attempt waits 2 s on the
    // platform clock; a PowerShell run that succeeded without leaving the file does not.
    // Success: "Successfully downloaded file after <n> retry attempts."; failure: "Download
    // failed after 3 retry attempts.". An address that is not http(s) with a host, or a NUL in
    // the address or destination, fails at once without any attempt.
    static Result<std::string> recover_download_failure(const platform::Platform& platform,
                                                        std::string_view url,
                                                        std::string_view destination);
};

}  // namespace vh::intelligence::recovery_engine
