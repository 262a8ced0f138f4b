#include "desktop/control.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <vector>

#include "desktop/power.hpp"
#include "desktop/sites.hpp"
#include "diag/diag.hpp"
#include "environment_awareness/active_window.hpp"
#include "shell/open_url.hpp"
#include "text/encoding.hpp"
#include "text/os_error.hpp"
#include "text/unicode.hpp"

namespace vh::desktop::control {
namespace {

using platform::Platform;
using platform::WindowId;

// ----------------------------------------------------------------------- name tables (data)

// One test of a lower-cased name: it contains the text, or is exactly it.
struct NameTest {
    enum class Kind { Contains, Exactly };
    Kind kind;
    std::string_view text;

    bool matches(std::string_view lowered) const {
        return kind == Kind::Exactly ? lowered == text
                                     : lowered.find(text) != std::string_view::npos;
    }
};

constexpr NameTest contains(std::string_view text) { return {NameTest::Kind::Contains, text}; }
constexpr NameTest exactly(std::string_view text) { return {NameTest::Kind::Exactly, text}; }

// A row matches when any of its tests does.
struct LaunchTableRow {
    std::vector<NameTest> tests;
    std::string command;
    LaunchVia via;
    std::string target;
};

struct ImageTableRow {
    std::vector<NameTest> tests;
    std::string_view image;
};

std::string start_of(std::string_view target) { return "start " + std::string(target); }

const std::vector<LaunchTableRow>& launch_table() {
    static const std::vector<LaunchTableRow> table{
        {{contains("chrome")}, "start chrome", LaunchVia::Start, "chrome"},
        {{contains("code")}, "start code", LaunchVia::Start, "code"},
        {{contains("notepad")}, "notepad.exe", LaunchVia::Start, "notepad.exe"},
        {{contains("explorer"), contains("folder"), exactly("files"), exactly("my files")},
         "explorer.exe", LaunchVia::Start, "explorer.exe"},
        {{contains("terminal"), contains("powershell")}, "start powershell", LaunchVia::Start,
         "powershell"},
        {{exactly("cmd"), contains("command prompt")}, "start cmd", LaunchVia::Start, "cmd"},
        {{contains("spotify")}, "start spotify", LaunchVia::Start, "spotify"},
        {{contains("discord")}, "start discord", LaunchVia::Start, "discord"},
        {{contains("chatgpt")}, start_of(sites::kLaunchChatGpt), LaunchVia::Open,
         std::string(sites::kLaunchChatGpt)},
        {{contains("youtube")}, start_of(sites::kLaunchYouTube), LaunchVia::Open,
         std::string(sites::kLaunchYouTube)},
        {{contains("gmail")}, start_of(sites::kLaunchGmail), LaunchVia::Open,
         std::string(sites::kLaunchGmail)},
    };
    return table;
}

const std::vector<ImageTableRow>& image_table() {
    static const std::vector<ImageTableRow> table{
        {{contains("chrome")}, "chrome.exe"},
        {{contains("code"), contains("vs")}, "code.exe"},
        {{contains("notepad")}, "notepad.exe"},
        {{contains("explorer"), contains("files"), contains("folder")}, "explorer.exe"},
        {{contains("spotify")}, "Spotify.exe"},
        {{contains("discord")}, "Discord.exe"},
    };
    return table;
}

template <class Row>
const Row* first_match(const std::vector<Row>& table, std::string_view lowered) {
    const auto found = std::find_if(table.begin(), table.end(), [lowered](const Row& row) {
        return std::any_of(row.tests.begin(), row.tests.end(),
                           [lowered](const NameTest& test) { return test.matches(lowered); });
    });
    return found == table.end() ? nullptr : &*found;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// ----------------------------------------------------------------------------- seam access

constexpr const char* kAppsUnavailable = "applications are not available";
constexpr const char* kOpenerUnavailable = "opening is not available";

// "scheme:" at the start of a name: a letter, then letters, digits, "+", "-" or ".", then a
// colon, at least two characters before it (so that "C:" stays a name).
bool has_url_scheme(std::string_view name) {
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;
    const auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!is_letter(name.front())) return false;
    return std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(colon),
                       [&is_letter](char c) {
                           return is_letter(c) || (c >= '0' && c <= '9') || c == '+' ||
                                  c == '-' || c == '.';
                       });
}

bool is_path_name(std::string_view name) {
    return starts_with(name, "/") || starts_with(name, "~/");
}

// The path with a leading "~/" read as the home folder (HOME); absent without one.
std::optional<std::filesystem::path> expand_home(const Platform& platform, std::string_view path) {
    if (!starts_with(path, "~/")) return std::filesystem::path(path);
    const auto home = platform.env ? platform.env->get("HOME") : std::nullopt;
    if (!home || home->empty()) return std::nullopt;
    return std::filesystem::path(*home) / std::string(path.substr(2));
}

// The existing file or folder a Path row names, or the error of one that does not exist.
Result<std::string> existing_path(const Platform& platform, std::string_view target) {
    const auto path = expand_home(platform, target);
    std::error_code error;
    if (!path || !std::filesystem::exists(*path, error)) return err(text::os_error_text(ENOENT));
    return path->string();
}

Result<std::optional<platform::Pid>> start_target(const Platform& platform, const LaunchRow& row) {
    using Started = std::optional<platform::Pid>;
    switch (row.via) {
        case LaunchVia::Start: {
            if (!platform.apps) return err(kAppsUnavailable);
            auto pid = platform.apps->start(row.target);
            if (!pid) return err(pid.error());
            return Started(*pid);
        }
        case LaunchVia::Website:
            if (auto opened = open_website(platform, row.target); !opened) {
                return err(opened.error());
            }
            return Started();
        case LaunchVia::Refuse:
            return err(shell::kOnlyWebAddressesText);
        case LaunchVia::Path:
        case LaunchVia::Open: {
            std::string target = row.target;
            if (row.via == LaunchVia::Path) {
                auto path = existing_path(platform, row.target);
                if (!path) return err(path.error());
                target = std::move(*path);
            }
            if (!platform.launcher) return err(kOpenerUnavailable);
            if (auto opened = platform.launcher->open(target); !opened) {
                return err(opened.error());
            }
            return Started();
        }
    }
    return err(kAppsUnavailable);
}

std::string window_not_found(std::string_view name) {
    return "Window for app '" + std::string(name) + "' not found";
}

// Prints the line, finds the window and hands it to `act`; the action's own answer is not
// examined.
template <class Act>
Result<void> with_window(const Platform& platform, std::string_view line, std::string_view name,
                         Act act) {
    diag::out(std::string(line) + std::string(name));
    const auto window = find_window_by_name(platform, name);
    if (!window) return err(window_not_found(name));
    act(*platform.window_system, *window);
    return ok();
}

}  // namespace

// -------------------------------------------------------------------------------- tables

LaunchRow launch_row(std::string_view name) {
    const std::string lowered = text::to_lower(name);
    if (const auto* row = first_match(launch_table(), lowered)) {
        return LaunchRow{row->command, row->via, row->target};
    }
    LaunchVia via = LaunchVia::Start;
    if (has_url_scheme(name)) {
        via = shell::check_open_url(name) ? LaunchVia::Website : LaunchVia::Refuse;
    } else if (is_path_name(name)) {
        via = LaunchVia::Path;
    }
    return LaunchRow{start_of(name), via, std::string(name)};
}

std::string image_name(std::string_view name) {
    const std::string lowered = text::to_lower(name);
    if (const auto* row = first_match(image_table(), lowered)) return std::string(row->image);
    if (ends_with(lowered, ".exe")) return std::string(name);
    return std::string(name) + ".exe";
}

// ------------------------------------------------------------------------ applications

bool launch_resolves(const Platform& platform, std::string_view name) {
    const LaunchRow row = launch_row(name);
    if (row.via != LaunchVia::Start) return true;
    return platform.apps && platform.apps->resolves(row.target);
}

Result<Launched> launch_app(const Platform& platform, std::string_view name) {
    const LaunchRow row = launch_row(name);
    diag::out("DesktopControl: Launching process: " + row.command);
    auto started = start_target(platform, row);
    if (!started) return err(started.error());
    return Launched{row.command, *started};
}

Result<void> check_launched(const Platform& platform, platform::Pid pid) {
    if (!platform.apps) return err(kAppsUnavailable);
    return platform.apps->check_started(pid);
}

bool is_process_running(const Platform& platform, std::string_view name) {
    return platform.apps && platform.apps->is_running(image_name(name));
}

Result<std::vector<platform::Pid>> process_ids(const Platform& platform, std::string_view name) {
    if (!platform.apps) return std::vector<platform::Pid>{};
    return platform.apps->processes(image_name(name));
}

Result<void> close_app_except(const Platform& platform, std::string_view name,
                              std::span<const platform::Pid> spared) {
    const std::string image = image_name(name);
    diag::out("DesktopControl: Terminating process: " + image);
    const std::string failed = "Failed to terminate process " + image;
    // The image is taken literally: a wildcard would end more than the named program.
    if (image.find('*') != std::string::npos || !platform.apps) return err(failed);
    const auto ended = platform.apps->kill_except(image, spared);
    if (!ended) return err(ended.error());
    if (*ended == 0) return err(failed);
    return ok();
}

Result<void> close_app(const Platform& platform, std::string_view name) {
    return close_app_except(platform, name, {});
}

// ----------------------------------------------------------------------------- windows

std::optional<WindowId> find_window_by_name(const Platform& platform, std::string_view name) {
    if (!platform.window_system) return std::nullopt;
    const auto& windows = *platform.window_system;
    const std::string sought = text::to_lower(name);
    for (const WindowId window : windows.windows_front_to_back()) {
        if (!windows.is_visible(window)) continue;
        const std::string title =
            environment_awareness::active_window::truncate_title(windows.title(window));
        if (title.empty()) continue;
        if (text::to_lower(title).find(sought) != std::string::npos) return window;
    }
    return std::nullopt;
}

Result<void> focus_app(const Platform& platform, std::string_view name) {
    return with_window(platform, "DesktopControl: Focusing window: ", name,
                       [](platform::WindowSystem& windows, WindowId window) {
                           (void)windows.show(window, platform::ShowCmd::Restore);
                           (void)windows.set_foreground(window);
                       });
}

Result<void> maximize_app(const Platform& platform, std::string_view name) {
    return with_window(platform, "DesktopControl: Maximizing window: ", name,
                       [](platform::WindowSystem& windows, WindowId window) {
                           (void)windows.show(window, platform::ShowCmd::ShowMaximized);
                       });
}

Result<void> minimize_app(const Platform& platform, std::string_view name) {
    return with_window(platform, "DesktopControl: Minimizing window: ", name,
                       [](platform::WindowSystem& windows, WindowId window) {
                           (void)windows.show(window, platform::ShowCmd::Minimize);
                       });
}

// ---------------------------------------------------------------- sites, searches, files

std::string resolve_website(std::string_view target) {
    if (starts_with(target, "http://") || starts_with(target, "https://")) {
        return std::string(target);
    }
    const std::string key = text::to_lower(target);
    for (const auto& site : sites::kSites) {
        if (key.find(site.key) != std::string::npos) return std::string(site.address);
    }
    if (target.find('.') != std::string_view::npos && target.find(' ') == std::string_view::npos) {
        return "https://" + std::string(target);
    }
    return std::string(sites::kWebSearch) + text::percent_encode(target, text::SpaceAs::Plus);
}

Result<void> open_website(const Platform& platform, std::string_view target) {
    diag::out("DesktopControl: Opening website: " + std::string(target));
    const std::string address = resolve_website(target);
    diag::out("DesktopControl: Resolved URL: " + address);
    if (!platform.launcher) return err(kOpenerUnavailable);
    return platform.launcher->open(address);
}

Result<void> search_query(const Platform& platform, std::string_view query) {
    diag::out("DesktopControl: Searching query: " + std::string(query));
    return open_website(platform, std::string(sites::kWebSearch) +
                                      text::percent_encode(query, text::SpaceAs::Plus));
}

Result<void> open_new_tab(const Platform& platform) {
    return open_website(platform, sites::kNewTab);
}

Result<void> reveal_file(const Platform& platform, std::string_view path) {
    diag::out("DesktopControl: Revealing file in Explorer: " + std::string(path));
    if (!platform.launcher) return err(kOpenerUnavailable);
    return platform.launcher->reveal(path);
}

Result<void> open_file(const Platform& platform, std::string_view path) {
    diag::out("DesktopControl: Opening file: " + std::string(path));
    if (!platform.launcher) return err(kOpenerUnavailable);
    return platform.launcher->open(path);
}

std::string search_file(const Platform& /*platform*/, std::string_view query) {
    diag::out("DesktopControl: Searching file: " + std::string(query));
    return "Found file match for '" + std::string(query) + "' at " +
           std::string(sites::kSearchFileFolder);
}

// ---------------------------------------------------------------------------------- power

Result<void> restart_system(const Platform& platform) {
    diag::out("DesktopControl: Restarting system...");
    return power::run_power_command(platform, platform::PowerOp::Restart,
                                    "Restart command failed");
}

Result<void> shutdown_system(const Platform& platform) {
    diag::out("DesktopControl: Shutting down system...");
    return power::run_power_command(platform, platform::PowerOp::Shutdown,
                                    "Shutdown command failed");
}

Result<void> sleep_system(const Platform& platform) { return power::suspend_system(platform); }

Result<void> lock_system(const Platform& platform) { return power::lock_workstation(platform); }

}  // namespace vh::desktop::control
