#pragma once
// The seam between the shell core and a windowing backend. The core (App, AppHandle, Window)
// owns the run order, the IPC routing and the cross-thread calling rules; a backend owns the
// event loop and the windows. The headless backend implements it with an in-memory window
// model; a desktop backend implements the same interface over real windows.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "platform/platform.hpp"
#include "shell/app_context.hpp"
#include "shell/invoke_call.hpp"
#include "shell/window_options.hpp"

namespace vh::shell {

// What the backend calls back into, always on the event-loop thread.
class BackendHost {
public:
    virtual ~BackendHost() = default;

    // Once, first, before any call is delivered: makes the configured windows, runs the setup
    // hook and announces Ready. An error ends the run at once, without exit events.
    virtual Result<void> start() = 0;
    // One IPC call from a window that exists.
    virtual void deliver(InvokeCall call) = 0;
    // The run is ending: once each, in this order.
    virtual void exit_requested() = 0;
    virtual void exited() = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // ---- any thread
    // Until run() starts, the thread that made the backend counts as the loop thread.
    virtual bool is_loop_thread() const = 0;
    virtual bool has_ended() const = 0;
    // Queues a task for the loop; false (and the task dropped) once the loop has ended. A task
    // still queued when the loop ends is destroyed without running.
    virtual bool post(std::function<void()> task) = 0;
    // Sends an event to every window; only queues, never waits for the loop.
    virtual void emit(const std::string& name, const OrderedJson& payload) = 0;
    // Ends the run with this code (ExitRequested, then Exit).
    virtual void request_exit(int code) = 0;
    // The labels of the open windows, in creation order.
    virtual std::vector<std::string> window_labels() const = 0;

    // ---- the event-loop thread only; an unknown label is an error
    virtual Result<void> create_window(const WindowOptions& options) = 0;
    virtual Result<std::optional<MonitorInfo>> current_monitor(std::string_view label) = 0;
    virtual Result<PhysicalSize> inner_size(std::string_view label) = 0;
    virtual Result<PhysicalPosition> position(std::string_view label) = 0;
    virtual Result<void> set_inner_size(std::string_view label, PhysicalSize size) = 0;
    virtual Result<void> set_position(std::string_view label, PhysicalPosition position) = 0;
    virtual Result<void> set_ignore_cursor_events(std::string_view label, bool ignore) = 0;
    virtual Result<void> show(std::string_view label) = 0;
    virtual Result<void> hide(std::string_view label) = 0;
    virtual Result<void> set_focus(std::string_view label) = 0;
    virtual Result<void> close(std::string_view label) = 0;
    virtual Result<bool> is_visible(std::string_view label) = 0;
    virtual Result<std::string> url(std::string_view label) = 0;

    // Runs the event loop on the calling thread, which becomes the loop thread, until the run
    // ends; returns the exit code, or host.start()'s error.
    virtual Result<int> run(BackendHost& host) = 0;
};

// What a backend is made from.
struct BackendConfig {
    const AppContext& context;
    const platform::Platform& platform;
    bool open_url_plugin = false;
};

using BackendFactory = std::function<Result<std::shared_ptr<Backend>>(const BackendConfig&)>;

// `no window labelled "<label>"`, the one text for a label that names no open window.
std::string no_window_text(std::string_view label);

}  // namespace vh::shell
