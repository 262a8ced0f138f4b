#pragma once
// The plain records every shell backend shares: a monitor, a window's creation options, sizes
// and positions, and the address under which a window loads one of the embedded pages.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vh::shell {

// A monitor, in physical pixels; `scale` is the number of physical pixels per logical one.
struct MonitorInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double scale = 1.0;
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const MonitorInfo&, const MonitorInfo&) = default;
};

struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};

struct LogicalSize {
    double width = 0;
    double height = 0;

    friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

// How a window is made. Sizes are logical pixels; the backend turns them into physical ones
// with the monitor's scale. The defaults are those of an ordinary application window.
struct WindowOptions {
    std::string label;
    std::string page;  // a path inside the embedded page set, such as "index.html"
    std::string title;
    double width = 800;
    double height = 600;
    std::optional<LogicalSize> min_size;
    bool resizable = true;
    bool decorations = true;
    bool transparent = false;
    bool always_on_top = false;
    bool visible = true;
    bool focused = true;
    bool centered = false;
    // The page's own background ("#RRGGBB"), painted from the window's creation so an opaque
    // window never shows white before its page paints; empty: the web view's default.
    std::string background;
};

// "halvex://app/<page>", the address of an embedded page.
std::string page_url(std::string_view page);

}  // namespace vh::shell
