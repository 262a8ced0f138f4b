#pragma once
// Desktop control: applications, processes and windows by the names the user says, web sites
// and searches, files, restart and shut-down. Plain synchronous functions over the platform
// seams; they keep no state. Each operation that acts prints one console line first (the
// Windows wording, whatever Linux program ends up running) and answers with its result; the
// executors of the action bus retry and verify.
//
// A seam that is null makes its operations fail plainly: nothing starts, no window is found,
// no process runs.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "platform/platform.hpp"

namespace vh::desktop::control {

// --------------------------------------------------------------------- the two name tables

enum class LaunchVia {
    Start,  // apps.start(target): a program name the platform maps to its own program
    Open,   // opener.open(target): a web address, or a name the shell resolves
};

// What launch_app does for a name: the first launch-table row that matches its lower-cased
// form. The last row opens the name as given.
struct LaunchRow {
    std::string command;  // the console text: "start chrome", "notepad.exe", "start Firefox"
    LaunchVia via = LaunchVia::Open;
    std::string target;   // what apps.start or opener.open receives
    // Whether a process check can see the launch. The terminal, command-prompt and web-page
    // rows start something whose process is not the image the check looks for, so their start's
    // own result is their check.
    bool verifiable = true;

    friend bool operator==(const LaunchRow&, const LaunchRow&) = default;
};

LaunchRow launch_row(std::string_view name);

// The image name is_process_running and close_app look for: the image table's row, or else
// the name as given with ".exe" added unless it already ends so (in any case).
std::string image_name(std::string_view name);

// launch_row(name).verifiable.
bool launch_is_verifiable(std::string_view name);

// --------------------------------------------------------- applications, processes, windows

// Prints "DesktopControl: Launching process: <command>" and starts the row's target without
// waiting. Yields the command text, or the error of a start that failed.
Result<std::string> launch_app(const platform::Platform& platform, std::string_view name);

// Whether a process of the name's image runs; every problem answers false.
bool is_process_running(const platform::Platform& platform, std::string_view name);

// Prints "DesktopControl: Terminating process: <image>" and ends every process of the image.
// Nothing ended: "Failed to terminate process <image>"; an image holding "*" fails the same way
// without ending anything.
Result<void> close_app(const platform::Platform& platform, std::string_view name);

// The front-most visible window whose title (cut at 511 UTF-16 units, lower-cased) contains the
// lower-cased name; untitled windows never match. The empty name finds the front-most visible
// titled window.
std::optional<platform::WindowId> find_window_by_name(const platform::Platform& platform,
                                                      std::string_view name);

// Print their line, then restore and raise / maximise / minimise the window found; no window:
// "Window for app '<name>' not found". What the window system answers is not examined.
Result<void> focus_app(const platform::Platform& platform, std::string_view name);
Result<void> maximize_app(const platform::Platform& platform, std::string_view name);
Result<void> minimize_app(const platform::Platform& platform, std::string_view name);

// ----------------------------------------------------------- web sites, searches and files

// The address open_website opens for a target: an http(s) address as given; else the first
// site whose key occurs in the lower-cased target; else "https://" + the target when it holds a
// "." and no blank; else a web search for the target, percent-encoded with "+" for blanks.
std::string resolve_website(std::string_view target);

// Prints "DesktopControl: Opening website: <target>" and "DesktopControl: Resolved URL:
// <address>", then opens the address once with the user's browser.
Result<void> open_website(const platform::Platform& platform, std::string_view target);

// Prints "DesktopControl: Searching query: <query>" and opens the web search for the query.
Result<void> search_query(const platform::Platform& platform, std::string_view query);

// Opens the Google page through open_website.
Result<void> open_new_tab(const platform::Platform& platform);

// Prints "DesktopControl: Revealing file in Explorer: <path>" and shows the file selected in
// the file manager.
Result<void> reveal_file(const platform::Platform& platform, std::string_view path);

// Prints "DesktopControl: Opening file: <path>" and opens it with its usual program.
Result<void> open_file(const platform::Platform& platform, std::string_view path);

// Prints "DesktopControl: Searching file: <query>" and answers "Found file match for '<query>'
// at ~/projects/vorn_halvex_os". It searches nothing: the reply is kept as the assistant has
// always given it.
std::string search_file(const platform::Platform& platform, std::string_view query);

// ---------------------------------------------------------------------------------- power

// Print "DesktopControl: Restarting system..." / "DesktopControl: Shutting down system...",
// run the command and wait. A non-zero exit: "Restart command failed" / "Shutdown command
// failed"; a command that could not run: its error.
Result<void> restart_system(const platform::Platform& platform);
Result<void> shutdown_system(const platform::Platform& platform);

// desktop::power::suspend_system and desktop::power::lock_workstation.
Result<void> sleep_system(const platform::Platform& platform);
Result<void> lock_system(const platform::Platform& platform);

}  // namespace vh::desktop::control
