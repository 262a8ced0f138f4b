#pragma once
// The assistant's windows: placing the overlay `main` in the bottom-right corner of its monitor
// at the bubble, card or toast size, click-through, and making, showing and hiding the command
// center and the developer console. The overlay commands act on the window that called them;
// the window commands go through the application handle. Backend-independent: the same code
// runs on the desktop shell and the headless one.
//
// Window calls wait for the event loop when made from another thread; the async commands run
// on workers and hold no application-state lock while they wait.

#include <string>

#include "core/json.hpp"
#include "core/result.hpp"
#include "ipc/command_call.hpp"
#include "shell/app_handle.hpp"
#include "shell/window.hpp"
#include "shell/window_options.hpp"

namespace vh::overlay {

// Logical sizes of the overlay's three looks and its distance from the monitor's edges.
inline constexpr shell::LogicalSize kBubbleSize{120, 120};
inline constexpr shell::LogicalSize kCardSize{520, 270};
inline constexpr shell::LogicalSize kToastSize{380, 450};
inline constexpr double kEdgeMargin = 24;

inline constexpr const char* kWindowNotFoundText = "Window not found";

struct Placement {
    shell::PhysicalSize size;
    shell::PhysicalPosition position;
};

// Where a window of this logical size goes on the monitor: size W x H = size x scale, margin
// M = 24 x scale (each clamped to 0..4294967295 and truncated; a NaN scale counts as 0), at
// x = monitor.x + sat(sat(monitor.width - W) - M), likewise y, where sat stops at 0.
Placement bottom_right_placement(const shell::MonitorInfo& monitor, shell::LogicalSize size);

// Sizes and moves the window to bottom_right_placement on its monitor. A failed monitor query
// or size change is returned; with no monitor nothing changes and the call succeeds.
Result<void> position_bottom_right(const shell::Window& window, shell::LogicalSize size);

// The windows made on demand.
shell::WindowOptions command_center_options();
shell::WindowOptions developer_console_options();

// What toggle_developer_console needs of the shell. Missing windows give kWindowNotFoundText.
class WindowManager {
public:
    virtual ~WindowManager() = default;
    virtual bool has_window(const std::string& label) = 0;
    virtual Result<void> hide_window(const std::string& label) = 0;
    virtual Result<bool> is_window_visible(const std::string& label) = 0;
    virtual Result<void> create_console_window() = 0;
    // Shows, then focuses; failures of either step are ignored.
    virtual Result<void> show_and_focus_window(const std::string& label) = 0;
};

// The window manager of a running application.
class AppWindowManager final : public WindowManager {
public:
    explicit AppWindowManager(shell::AppHandle app) : app_(std::move(app)) {}

    bool has_window(const std::string& label) override;
    Result<void> hide_window(const std::string& label) override;
    Result<bool> is_window_visible(const std::string& label) override;
    Result<void> create_console_window() override;
    Result<void> show_and_focus_window(const std::string& label) override;

private:
    shell::AppHandle app_;
};

// Shows and focuses the command center, making it first when it does not exist. Trace lines go
// to standard error.
Result<void> show_command_center(const shell::AppHandle& app);

// Absent: made (visible). Visible: hidden. Hidden: shown and focused.
Result<void> toggle_developer_console(WindowManager& windows);

// ---- command bodies (the calling window, or the application handle)
Result<OrderedJson> show_bubble_command(const ipc::CommandCall& call);
Result<OrderedJson> show_card_command(const ipc::CommandCall& call);
Result<OrderedJson> show_toast_window_command(const ipc::CommandCall& call);
Result<OrderedJson> enable_click_through_command(const ipc::CommandCall& call);
Result<OrderedJson> disable_click_through_command(const ipc::CommandCall& call);
Result<OrderedJson> hide_overlay_command(const ipc::CommandCall& call);
Result<OrderedJson> close_window_command(const ipc::CommandCall& call);
Result<OrderedJson> get_window_label_command(const ipc::CommandCall& call);
Result<OrderedJson> show_command_center_command(const ipc::CommandCall& call);
Result<OrderedJson> toggle_developer_console_command(const ipc::CommandCall& call);

}  // namespace vh::overlay
