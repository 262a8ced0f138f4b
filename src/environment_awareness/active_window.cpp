#include "environment_awareness/active_window.hpp"

#include <cstddef>
#include <string>

#include "text/utf8.hpp"

namespace vh::environment_awareness::active_window {
namespace {

// How many UTF-16 units the code point takes.
std::size_t utf16_units(char32_t cp) { return cp > 0xFFFF ? 2 : 1; }

std::size_t utf16_length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        units += utf16_units(text::next_code_point(text, pos));
    }
    return units;
}


}  // namespace

std::string truncate_title(std::string_view title) {
    return text::truncate_utf16_units(title, kMaxTitleUnits);
}

std::string read_title(const platform::WindowSystem& windows, platform::WindowId window) {
    std::string title = truncate_title(text::utf8_lossy(windows.title(window)));
    if (title.empty()) title = "unknown";
    return title;
}

std::string read_process_name(const platform::WindowSystem& windows, platform::WindowId window) {
    const platform::Pid pid = windows.process_id(window);
    if (pid == 0) return "unknown.exe";
    const auto path = windows.image_path(pid);
    if (!path) return "unknown.exe";
    return process_name_from_path(text::utf8_lossy(path->string()));
}

std::string process_name_from_path(std::string_view path) {
    if (utf16_length(path) >= kMaxPathUnits) return "unknown.exe";
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

ActiveWindowInfo capture(const platform::Platform& platform) {
    const platform::WindowSystem* windows = platform.window_system.get();
    const platform::WindowId window =
        windows == nullptr ? platform::no_window : windows->foreground();
    if (window == platform::no_window) return ActiveWindowInfo{0, "unknown", "unknown"};

    return ActiveWindowInfo{window, read_title(*windows, window),
                            read_process_name(*windows, window)};
}

}  // namespace vh::environment_awareness::active_window
