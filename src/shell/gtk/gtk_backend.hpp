#pragma once
// The desktop shell: GTK 3 windows holding WebKitGTK web views, on X11 (a Wayland desktop runs
// it through XWayland). The GTK main loop is the shell's event loop and runs on the thread that
// built the backend and calls run(). Pages are served from memory under halvex://app/ by one
// ephemeral web context; each window gets the page bridge with its label (bridge_protocol.hpp).
//
// Threads: emit() and post() only queue (one drain on the main loop each); every window call
// runs on the main thread (the shell core waits for it when made elsewhere). Replies to pages
// are always given on the main thread; a reply whose window has closed is dropped.

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "shell/app_handle.hpp"
#include "shell/assets.hpp"
#include "shell/backend.hpp"
#include "shell/gtk/gtk_window.hpp"
#include "shell/gtk/idle_mailbox.hpp"

namespace vh::shell::gtk {

struct GtkBackendOptions {
    // Null: the embedded page set.
    std::shared_ptr<const AssetSource> assets;
};

class GtkBackend final : public Backend, private WindowEvents {
public:
    // Call after GTK is initialised, on the thread that will run the loop.
    GtkBackend(const BackendConfig& config, std::shared_ptr<const AssetSource> assets);
    ~GtkBackend() override;

    bool is_loop_thread() const override;
    bool has_ended() const override;
    bool post(std::function<void()> task) override;
    void emit(const std::string& name, const OrderedJson& payload) override;
    void request_exit(int code) override;
    std::vector<std::string> window_labels() const override;

    Result<void> create_window(const WindowOptions& options) override;
    Result<std::optional<MonitorInfo>> current_monitor(std::string_view label) override;
    Result<PhysicalSize> inner_size(std::string_view label) override;
    Result<PhysicalPosition> position(std::string_view label) override;
    Result<void> set_inner_size(std::string_view label, PhysicalSize size) override;
    Result<void> set_position(std::string_view label, PhysicalPosition position) override;
    Result<void> set_ignore_cursor_events(std::string_view label, bool ignore) override;
    Result<void> show(std::string_view label) override;
    Result<void> hide(std::string_view label) override;
    Result<void> set_focus(std::string_view label) override;
    Result<void> close(std::string_view label) override;
    Result<bool> is_visible(std::string_view label) override;
    Result<std::string> url(std::string_view label) override;

    Result<int> run(BackendHost& host) override;

    // Main thread only; null for an unknown label. For tests that look inside a window.
    WebKitWebView* web_view(std::string_view label);
    GtkWindow* gtk_window(std::string_view label);

private:
    struct QueuedEvent {
        std::uint64_t id;
        std::string name;
        OrderedJson payload;
    };

    void on_request(ShellWindow& window, JSCValue* message,
                    WebKitScriptMessageReply* reply) override;
    void on_console(ShellWindow& window, JSCValue* message) override;
    void on_destroyed(ShellWindow& window) override;

    Result<ShellWindow*> find(std::string_view label);
    int scale_of(ShellWindow& window);
    void deliver(QueuedEvent& event);
    void begin_exit(int code);

    const AppContext& context_;
    platform::Platform platform_;
    WebKitWebContext* web_context_ = nullptr;
    WindowSetup setup_;

    std::atomic<std::thread::id> loop_thread_;
    std::atomic<bool> ended_{false};
    GMainLoop* loop_ = nullptr;

    IdleMailbox<std::function<void()>> tasks_;
    IdleMailbox<QueuedEvent> events_;
    std::mutex event_mutex_;
    std::uint64_t next_event_id_ = 0;

    // Main-thread state.
    std::vector<std::unique_ptr<ShellWindow>> windows_;
    mutable std::mutex labels_mutex_;
    std::vector<std::string> labels_;
    BackendHost* host_ = nullptr;
    bool exiting_ = false;
    int exit_code_ = 0;
};

BackendFactory gtk_backend(GtkBackendOptions options = {});

// Starts GTK on X11 only (placement, keep-above and input shapes need X11), once per process as
// GDK wants its backend choice; false when the display cannot be opened.
bool init_gtk_on_x11();

// The GTK backend behind an application, or null for any other backend.
std::shared_ptr<GtkBackend> gtk_backend_of(const AppHandle& app);

}  // namespace vh::shell::gtk
