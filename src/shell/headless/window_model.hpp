#pragma once
// The headless shell's windows, in memory. Sizes are physical: the logical size times the
// monitor's scale, truncated (scale 1 without a monitor). A centred window sits in the middle
// of the monitor, any other at (0, 0). One window at most holds the focus: a new visible
// focused window takes it, set_focus moves it to a visible window, hide drops it. Not
// thread-safe; the backend guards it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "shell/window_options.hpp"

namespace vh::shell::headless {

struct ModelWindow {
    std::string label;
    std::string url;
    PhysicalSize size;
    PhysicalPosition position;
    bool visible = false;
    bool focused = false;
    bool ignore_cursor_events = false;
    // The options the window was made with.
    WindowOptions options;
};

class WindowModel {
public:
    explicit WindowModel(std::optional<MonitorInfo> monitor) : monitor_(monitor) {}

    const std::optional<MonitorInfo>& monitor() const noexcept { return monitor_; }

    // A label already in use is an error.
    Result<void> create(const WindowOptions& options);
    Result<void> close(std::string_view label);
    Result<void> show(std::string_view label);
    Result<void> hide(std::string_view label);
    Result<void> set_focus(std::string_view label);

    // The window, or `no window labelled "<label>"`.
    Result<ModelWindow*> find(std::string_view label);

    const std::vector<ModelWindow>& windows() const noexcept { return windows_; }
    std::vector<std::string> labels() const;

    // [{label, width, height, x, y, visible, focused, ignore_cursor_events, url}...] in creation
    // order.
    OrderedJson to_json() const;

private:
    void take_focus(ModelWindow& window);

    std::optional<MonitorInfo> monitor_;
    std::vector<ModelWindow> windows_;
};

}  // namespace vh::shell::headless
