#pragma once
// One shell window on GTK: a GtkWindow holding a WebKitWebView with its own user-content
// manager, the bridge script (the window's label baked in) and the two message handlers. The
// window reports what happens to it through WindowEvents; it never decides anything itself.
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "shell/window_options.hpp"
#include "shell/window_shape.hpp"

namespace vh::shell::gtk {

class ShellWindow;

// What the backend hears from a window, always on the main thread.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    // A bridge request; `reply` is owned by the callee (ref it to answer later).
    virtual void on_request(ShellWindow& window, JSCValue* message,
                            WebKitScriptMessageReply* reply) = 0;
    virtual void on_console(ShellWindow& window, JSCValue* message) = 0;
    // The GtkWindow is being destroyed.
    virtual void on_destroyed(ShellWindow& window) = 0;
};

struct WindowSetup {
    WebKitWebContext* context = nullptr;
    std::string bridge_source;
    bool web_inspector = false;
    // Whether the display draws GL in hardware; without it every page is painted in software.
    bool hardware_gl = false;
};

class ShellWindow {
public:
    ShellWindow(const WindowOptions& options, const WindowSetup& setup, WindowEvents& events);
    ~ShellWindow();
    ShellWindow(const ShellWindow&) = delete;
    ShellWindow& operator=(const ShellWindow&) = delete;

    const std::string& label() const noexcept { return label_; }
    GtkWindow* window() const noexcept { return window_; }
    WebKitWebView* view() const noexcept { return view_; }

    // Set while the window lives; cleared when it is destroyed. Answers check it.
    const std::shared_ptr<bool>& alive() const noexcept { return alive_; }

    // Whether the page shown is one of ours (under halvex://app/).
    bool shows_own_page() const;

    // An empty input shape lets clicks through; kept until realize when not yet realized.
    void set_ignore_cursor_events(bool ignore);
    // What the page draws: from now on only those pixels take clicks, and, while no
    // compositing manager runs, only those pixels show (a transparent window is drawn black
    // there). Kept until realize, and applied again when compositing starts or stops.
    void set_shape(const WindowShape& shape);
    // Destroys the GtkWindow (on_destroyed follows).
    void destroy();

    // Shows or hides the window now; either ends a wait for the first show.
    void show();
    void hide();
    // Shown, or created visible and waiting for its page (see the constructor).
    bool is_visible() const;

private:
    static void on_realize(GtkWidget* widget, gpointer self);
    static void on_destroy(GtkWidget* widget, gpointer self);
    static gboolean on_request_signal(WebKitUserContentManager*, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer self);
    static void on_console_signal(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                  gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                   gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                          gpointer self);
    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                    WebKitHitTestResult*, gpointer);
    static void on_composited_changed(GdkScreen*, gpointer self);

    void apply_shapes();
    void paint_background(const std::string& colour);
    void show_when_loaded();
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);

    std::string label_;
    WindowEvents& events_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    bool ignore_cursor_events_ = false;
    std::optional<std::vector<PixelRect>> shape_;  // unset: the whole window
    GdkScreen* screen_ = nullptr;
    int reloads_ = 0;
    bool destroyed_ = false;
    bool show_pending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vh::shell::gtk
