#pragma once
// The environment snapshot: what the user is looking at when it is taken (foreground window,
// kind of application, browser, clipboard and selection, a file named in the window title).
// Plain values owned by whoever holds the snapshot; every text is UTF-8.
//
// JSON form: one object per record with the members in field order; an absent optional text is
// null, a present empty text an empty string; the category is its variant's name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"

namespace vh::environment_awareness {

struct ActiveWindowInfo {
    // The foreground window's handle value; 0 when there is no foreground window.
    std::int64_t hwnd = 0;
    // "unknown" when there is no foreground window or its title is empty or unreadable.
    std::string title;
    // The owning executable's file name as the system reports it; "unknown" without a
    // foreground window, "unknown.exe" when the executable cannot be found out.
    std::string process_name;

    friend bool operator==(const ActiveWindowInfo&, const ActiveWindowInfo&) = default;
};

enum class AppCategory : std::uint8_t { Browser, Editor, Terminal, FileExplorer, Other };

struct BrowserInfo {
    bool is_browser = false;
    std::optional<std::string> browser_name;  // the process name when is_browser
    std::optional<std::string> url;           // the page address is not read
    std::optional<std::string> title;         // the window title when is_browser

    friend bool operator==(const BrowserInfo&, const BrowserInfo&) = default;
};

struct ClipboardInfo {
    // The clipboard's text; none when it holds no text or cannot be read, empty for an empty
    // text.
    std::optional<std::string> clipboard_text;
    // The user's selection (PRIMARY) when it is not empty and differs from clipboard_text.
    std::optional<std::string> selected_text;

    friend bool operator==(const ClipboardInfo&, const ClipboardInfo&) = default;
};

struct FileContextInfo {
    std::optional<std::string> active_folder;  // no folder is read
    std::optional<std::string> active_file;    // a file name found in the window title

    friend bool operator==(const FileContextInfo&, const FileContextInfo&) = default;
};

struct AppContextInfo {
    AppCategory category = AppCategory::Other;
    std::string process_name;  // the active window's, case unchanged

    friend bool operator==(const AppContextInfo&, const AppContextInfo&) = default;
};

struct EnvironmentContext {
    ActiveWindowInfo active_window;
    BrowserInfo browser;
    ClipboardInfo clipboard;
    FileContextInfo file;
    AppContextInfo app;

    friend bool operator==(const EnvironmentContext&, const EnvironmentContext&) = default;
};

// "Browser", "Editor", "Terminal", "FileExplorer" or "Other".
std::string_view app_category_name(AppCategory category);
std::optional<AppCategory> app_category_from_name(std::string_view name);

// The snapshot when there is no foreground window: handle 0, title and process "unknown",
// category Other, no browser, clipboard, selection or file.
EnvironmentContext no_foreground_window_snapshot();

OrderedJson to_json(const EnvironmentContext& context);

// The form printed to the console and logs: to_json with the clipboard record's two texts
// replaced by their lengths in characters, "clipboard_text_length" and "selected_text_length"
// (null when absent), so that nothing the user copied or selected (a password, say) is written.
OrderedJson to_log_json(const EnvironmentContext& context);

// Reads the JSON form back. Every member is required except the optional texts, which may be
// null or missing; the handle must be a JSON integer within 64 bits. Errors name the record:
// "expected struct BrowserInfo: member \"is_browser\" is not a boolean",
// "expected enum AppCategory, found \"Game\"".
Result<EnvironmentContext> environment_context_from_json(const OrderedJson& value);

}  // namespace vh::environment_awareness
