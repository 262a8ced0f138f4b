#include "overlay_manager.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "diag/diag.hpp"
#include "shell/app_context.hpp"
#include "text/debug_quote.hpp"

namespace vh::overlay {

namespace {

constexpr const char* kCommandCenterPage = "command_center.html";
constexpr const char* kDeveloperConsolePage = "dev_console.html";
// The pages' own background colours (styles.css --bg-primary, dev_console.html --bg-dark).
constexpr const char* kCommandCenterBackground = "#0B0F19";
constexpr const char* kDeveloperConsoleBackground = "#090D16";

// A physical length: clamped to 0..4294967295 and truncated; NaN gives 0.
std::uint32_t physical(double length) {
    constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
    if (!(length > 0)) return 0;
    if (length >= kMax) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(length);
}

// a - b, stopping at 0.
std::uint32_t saturating_sub(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }

std::int32_t offset(std::int32_t origin, std::uint32_t distance) {
    const std::int64_t sum = static_cast<std::int64_t>(origin) + distance;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

Result<OrderedJson> nothing_or(Result<void> outcome) {
    if (!outcome) return err(outcome.error());
    return ipc::nothing();
}

// Places the calling window at a size, then lets it take the mouse again.
Result<OrderedJson> show_at(const ipc::CommandCall& call, shell::LogicalSize size) {
    const shell::Window& window = call.window();
    if (auto placed = position_bottom_right(window, size); !placed) return err(placed.error());
    return nothing_or(window.set_ignore_cursor_events(false));
}

}  // namespace

Placement bottom_right_placement(const shell::MonitorInfo& monitor, shell::LogicalSize size) {
    const double scale = monitor.scale;
    Placement placement;
    placement.size = {physical(size.width * scale), physical(size.height * scale)};
    const std::uint32_t margin = physical(kEdgeMargin * scale);
    placement.position = {
        offset(monitor.x,
               saturating_sub(saturating_sub(monitor.width, placement.size.width), margin)),
        offset(monitor.y,
               saturating_sub(saturating_sub(monitor.height, placement.size.height), margin)),
    };
    return placement;
}

Result<void> position_bottom_right(const shell::Window& window, shell::LogicalSize size) {
    auto monitor = window.current_monitor();
    if (!monitor) return err(monitor.error());
    if (!*monitor) return ok();
    const Placement placement = bottom_right_placement(**monitor, size);
    if (auto sized = window.set_inner_size_physical(placement.size); !sized) return sized;
    return window.set_position_physical(placement.position);
}

shell::WindowOptions command_center_options() {
    shell::WindowOptions options;
    options.label = shell::kCommandCenterLabel;
    options.page = kCommandCenterPage;
    options.title = "VORN Command Center";
    options.width = 1000;
    options.height = 700;
    options.min_size = shell::LogicalSize{800, 600};
    options.resizable = true;
    options.decorations = true;
    options.transparent = false;
    options.always_on_top = false;
    options.centered = true;
    options.background = kCommandCenterBackground;
    return options;
}

shell::WindowOptions developer_console_options() {
    shell::WindowOptions options;
    options.label = shell::kDeveloperConsoleLabel;
    options.page = kDeveloperConsolePage;
    options.title = "HALVEX Developer Console";
    options.width = 950;
    options.height = 650;
    options.resizable = true;
    options.background = kDeveloperConsoleBackground;
    return options;
}

bool AppWindowManager::has_window(const std::string& label) {
    return app_.get_window(label).has_value();
}

Result<void> AppWindowManager::hide_window(const std::string& label) {
    const auto window = app_.get_window(label);
    if (!window) return err(kWindowNotFoundText);
    return window->hide();
}

Result<bool> AppWindowManager::is_window_visible(const std::string& label) {
    const auto window = app_.get_window(label);
    if (!window) return err(kWindowNotFoundText);
    return window->is_visible();
}

Result<void> AppWindowManager::create_console_window() {
    auto made = app_.create_window(developer_console_options());
    if (!made) return err(made.error());
    return ok();
}

Result<void> AppWindowManager::show_and_focus_window(const std::string& label) {
    const auto window = app_.get_window(label);
    if (!window) return err(kWindowNotFoundText);
    (void)window->show();
    (void)window->set_focus();
    return ok();
}

Result<void> show_command_center(const shell::AppHandle& app) {
    diag::err("show_command_center called!");
    if (const auto existing = app.get_window(shell::kCommandCenterLabel)) {
        diag::err("Found existing command_center window!");
        (void)existing->show();
        (void)existing->set_focus();
        return ok();
    }
    diag::err(std::string("Creating new command_center window from ") + kCommandCenterPage);
    auto made = app.create_window(command_center_options());
    if (!made) {
        diag::err("Error building command_center window: " + text::debug_quote(made.error()));
        return err(made.error());
    }
    if (auto url = made->url()) {
        diag::err("Command Center Window URL: " + text::debug_quote(*url));
    } else {
        diag::err("Failed to get Command Center Window URL");
    }
    return ok();
}

Result<void> toggle_developer_console(WindowManager& windows) {
    const std::string label = shell::kDeveloperConsoleLabel;
    if (!windows.has_window(label)) return windows.create_console_window();
    auto visible = windows.is_window_visible(label);
    if (!visible) return err(visible.error());
    return *visible ? windows.hide_window(label) : windows.show_and_focus_window(label);
}

Result<OrderedJson> show_bubble_command(const ipc::CommandCall& call) {
    return show_at(call, kBubbleSize);
}

Result<OrderedJson> show_card_command(const ipc::CommandCall& call) {
    return show_at(call, kCardSize);
}

Result<OrderedJson> show_toast_window_command(const ipc::CommandCall& call) {
    return show_at(call, kToastSize);
}

Result<OrderedJson> enable_click_through_command(const ipc::CommandCall& call) {
    return nothing_or(call.window().set_ignore_cursor_events(true));
}

Result<OrderedJson> disable_click_through_command(const ipc::CommandCall& call) {
    return nothing_or(call.window().set_ignore_cursor_events(false));
}

Result<OrderedJson> hide_overlay_command(const ipc::CommandCall& call) {
    return nothing_or(call.window().hide());
}

Result<OrderedJson> close_window_command(const ipc::CommandCall& call) {
    return nothing_or(call.window().close());
}

Result<OrderedJson> get_window_label_command(const ipc::CommandCall& call) {
    return OrderedJson(call.window().label());
}

Result<OrderedJson> show_command_center_command(const ipc::CommandCall& call) {
    return nothing_or(show_command_center(call.app()));
}

Result<OrderedJson> toggle_developer_console_command(const ipc::CommandCall& call) {
    AppWindowManager windows(call.app());
    return nothing_or(toggle_developer_console(windows));
}

}  // namespace vh::overlay
