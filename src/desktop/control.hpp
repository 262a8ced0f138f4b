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
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "platform/platform.hpp"

namespace vh::desktop::control {

// --------------------------------------------------------------------- the two name tables

enum class LaunchVia {
    Start,    // apps.start(target): a program the platform finds; checked on the started pid
    Open,     // opener.open(target): a web page of the launch table
    Website,  // open_website(target): an http or https address the user gave
    Path,     // opener.open(target): an absolute or home path, opened only when it exists
    Refuse,   // any other address ("javascript:", "data:", "smb://"): nothing is opened
};

// What launch_app does for a name: the first launch-table row that matches its lower-cased
// form; else, for the name as given, an address (Website or Refuse), a path, or a program.
struct LaunchRow {
    std::string command;  // the console text: "start chrome", "notepad.exe", "start Firefox"
    LaunchVia via = LaunchVia::Start;
    std::string target;   // what apps.start, the opener or open_website receives

    friend bool operator==(const LaunchRow&, const LaunchRow&) = default;
};

LaunchRow launch_row(std::string_view name);

// The image name is_process_running and close_app look for: the image table's row, or else
// the name as given with ".exe" added unless it already ends so (in any case).
std::string image_name(std::string_view name);

// --------------------------------------------------------- applications, processes, windows

// What a launch started: the row's command text, and the pid of a started program.
struct Launched {
    std::string command;
    std::optional<platform::Pid> pid;
};

// Whether the name leads anywhere: any row but Start, or a program the platform finds.
bool launch_resolves(const platform::Platform& platform, std::string_view name);

// Prints "DesktopControl: Launching process: <command>" and starts the row's target without
// waiting for it. A path that does not exist fails with "No such file or directory (os error
// 2)" and a refused address with "only http and https addresses can be opened"; neither
// reaches the opener.
Result<Launched> launch_app(const platform::Platform& platform, std::string_view name);

// After the settle pause: whether the program a launch started lived (Apps::check_started).
Result<void> check_launched(const platform::Platform& platform, platform::Pid pid);

// Whether a process of the name's image runs; every problem answers false.
bool is_process_running(const platform::Platform& platform, std::string_view name);

// The pids of the user's processes of the name's image (Apps::processes); without an Apps
// seam, none.
Result<std::vector<platform::Pid>> process_ids(const platform::Platform& platform,
                                               std::string_view name);

// Prints "DesktopControl: Terminating process: <image>" and ends every process of the image
// but the spared ones. Nothing ended: "Failed to terminate process <image>"; an image holding
// "*" fails the same way without ending anything.
Result<void> close_app_except(const platform::Platform& platform, std::string_view name,
                              std::span<const platform::Pid> spared);

// close_app_except with nothing spared: every process of the image ends.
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
