#include "shell/gtk/gtk_window.hpp"

#include <cstring>

#include "diag/diag.hpp"
#include "rt/catch_all.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/gtk/scheme_handler.hpp"

namespace vh::shell::gtk {

namespace {

constexpr const char* kRequestHandler = "halvex";
constexpr const char* kConsoleHandler = "halvex_console";
constexpr int kMaxReloads = 3;
// An opaque window waits at most this long for its page before it is shown (still dark).
constexpr guint kFirstShowWaitMs = 1000;

bool is_own_page(const char* uri) {
    return uri != nullptr && std::strncmp(uri, kPageOrigin, std::strlen(kPageOrigin)) == 0;
}

// Runs a callback body; nothing thrown may cross into GTK's C frames.
template <class Fn>
void guarded(Fn&& fn) {
    rt::run_guarded(fn);
}

const char* termination_reason(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "exceeded its memory limit";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "terminated";
    }
    return "ended";
}

void apply_options(GtkWindow* window, const WindowOptions& options) {
    gtk_window_set_title(window, options.title.c_str());
    gtk_window_set_default_size(window, std::max(1, static_cast<int>(options.width)),
                                std::max(1, static_cast<int>(options.height)));
    if (options.min_size) {
        GdkGeometry geometry{};
        geometry.min_width = static_cast<int>(options.min_size->width);
        geometry.min_height = static_cast<int>(options.min_size->height);
        gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_resizable(window, options.resizable);
    gtk_window_set_decorated(window, options.decorations);
    gtk_window_set_keep_above(window, options.always_on_top);
    gtk_window_set_accept_focus(window, options.focused);
    gtk_window_set_focus_on_map(window, options.focused);
    if (options.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    if (options.transparent) {
        GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) {
            gtk_widget_set_visual(GTK_WIDGET(window), visual);
        }
        gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
    }
}

// A region of the shape's pixels; the caller destroys it.
cairo_region_t* region_of(const std::vector<PixelRect>& pixels) {
    cairo_region_t* region = cairo_region_create();
    for (const auto& rect : pixels) {
        const cairo_rectangle_int_t area{rect.x, rect.y, rect.width, rect.height};
        cairo_region_union_rectangle(region, &area);
    }
    return region;
}

void apply_settings(WebKitWebView* view, bool inspector, bool transparent, bool hardware_gl) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, inspector);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // A see-through window is painted in software. Through the hardware (DMA-BUF) path, the
    // overlay shrunk from its first size to the bubble left its bottom 28 rows unpainted, so
    // the orb's circle was cut flat; the overlay is small, so software painting costs little.
    // Without hardware GL every page is painted in software: accelerated compositing on a
    // software rasterizer burnt several cores at rest, and its threaded compositor hit WebKit's
    // release assertions.
    if (transparent || !hardware_gl) {
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
}

}  // namespace

ShellWindow::ShellWindow(const WindowOptions& options, const WindowSetup& setup,
                         WindowEvents& events)
    : label_(options.label), events_(events) {
    content_ = webkit_user_content_manager_new();
    const std::string script = bridge_user_script(label_, setup.bridge_source);
    const gchar* allow[] = {"halvex://app/*", nullptr};
    WebKitUserScript* user_script = webkit_user_script_new(
        script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content_, user_script);
    webkit_user_script_unref(user_script);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content_, kRequestHandler, nullptr);
    webkit_user_content_manager_register_script_message_handler(content_, kConsoleHandler);
    g_signal_connect(content_, "script-message-with-reply-received::halvex",
                     G_CALLBACK(&ShellWindow::on_request_signal), this);
    g_signal_connect(content_, "script-message-received::halvex_console",
                     G_CALLBACK(&ShellWindow::on_console_signal), this);

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", setup.context,
                                         "user-content-manager", content_, nullptr));
    apply_settings(view_, setup.web_inspector, options.transparent, setup.hardware_gl);
    if (options.transparent) {
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view_, &clear);
    }
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&ShellWindow::on_decide_policy), this);
    g_signal_connect(view_, "create", G_CALLBACK(&ShellWindow::on_create), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(&ShellWindow::on_load_failed), this);
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(&ShellWindow::on_web_process_terminated), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(&ShellWindow::on_context_menu), this);

    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    apply_options(window_, options);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "realize", G_CALLBACK(&ShellWindow::on_realize), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(&ShellWindow::on_destroy), this);
    screen_ = gtk_widget_get_screen(GTK_WIDGET(window_));
    g_signal_connect(screen_, "composited-changed",
                     G_CALLBACK(&ShellWindow::on_composited_changed), this);

    if (!options.transparent && !options.background.empty()) paint_background(options.background);

    webkit_web_view_load_uri(view_, page_url(options.page).c_str());
    gtk_widget_show(GTK_WIDGET(view_));
    gtk_widget_realize(GTK_WIDGET(window_));
    if (!options.visible) return;
    // A window in its page's colour is shown when its page has loaded, or after a second at
    // most, so it opens with the page rather than an empty frame; a see-through one shows
    // nothing before its page draws, so it is shown at once.
    if (options.transparent || options.background.empty()) {
        gtk_widget_show(GTK_WIDGET(window_));
    } else {
        show_when_loaded();
    }
}

// The window and the web view both paint the colour until the page draws over it.
void ShellWindow::paint_background(const std::string& colour) {
    GdkRGBA rgba{};
    if (!gdk_rgba_parse(&rgba, colour.c_str())) {
        diag::err("Shell: " + label_ + " has an unreadable background " + one_line(colour));
        return;
    }
    webkit_web_view_set_background_color(view_, &rgba);
    GtkCssProvider* provider = gtk_css_provider_new();
    const std::string css = "window { background-color: " + colour + "; }";
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)),
                                   GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

void ShellWindow::show_when_loaded() {
    show_pending_ = true;
    g_signal_connect(view_, "load-changed", G_CALLBACK(&ShellWindow::on_load_changed), this);
    // The timer may outlive the window: it holds the window's liveness flag.
    struct Waiting {
        std::shared_ptr<bool> alive;
        ShellWindow* window;
    };
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, kFirstShowWaitMs,
        [](gpointer data) -> gboolean {
            guarded([&] {
                const auto* waiting = static_cast<const Waiting*>(data);
                if (*waiting->alive && waiting->window->show_pending_) waiting->window->show();
            });
            return G_SOURCE_REMOVE;
        },
        new Waiting{alive_, this}, [](gpointer data) { delete static_cast<Waiting*>(data); });
}

void ShellWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    guarded([&] {
        auto* window = static_cast<ShellWindow*>(self);
        if (event == WEBKIT_LOAD_FINISHED && window->show_pending_) window->show();
    });
}

void ShellWindow::show() {
    show_pending_ = false;
    if (!destroyed_) gtk_widget_show(GTK_WIDGET(window_));
}

void ShellWindow::hide() {
    show_pending_ = false;
    if (!destroyed_) gtk_widget_hide(GTK_WIDGET(window_));
}

bool ShellWindow::is_visible() const {
    return !destroyed_ && (show_pending_ || gtk_widget_get_visible(GTK_WIDGET(window_)));
}

ShellWindow::~ShellWindow() {
    g_signal_handlers_disconnect_by_data(content_, this);
    g_signal_handlers_disconnect_by_data(screen_, this);
    if (!destroyed_) {
        destroyed_ = true;
        *alive_ = false;
        g_signal_handlers_disconnect_by_data(view_, this);
        g_signal_handlers_disconnect_by_data(window_, this);
        gtk_widget_destroy(GTK_WIDGET(window_));
    }
    g_object_unref(content_);
}

bool ShellWindow::shows_own_page() const {
    return !destroyed_ && is_own_page(webkit_web_view_get_uri(view_));
}

void ShellWindow::set_ignore_cursor_events(bool ignore) {
    ignore_cursor_events_ = ignore;
    if (gtk_widget_get_realized(GTK_WIDGET(window_))) apply_shapes();
}

void ShellWindow::set_shape(const WindowShape& shape) {
    shape_ = shape_pixels(shape);
    if (gtk_widget_get_realized(GTK_WIDGET(window_))) apply_shapes();
}

void ShellWindow::destroy() {
    if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_));
}

// GDK sets both shapes through the X Shape extension.
void ShellWindow::apply_shapes() {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(window_));
    if (window == nullptr) return;
    cairo_region_t* drawn = shape_ ? region_of(*shape_) : nullptr;
    if (ignore_cursor_events_) {
        cairo_region_t* empty = cairo_region_create();
        gdk_window_input_shape_combine_region(window, empty, 0, 0);
        cairo_region_destroy(empty);
    } else {
        gdk_window_input_shape_combine_region(window, drawn, 0, 0);
    }
    // A compositing manager blends the transparent pixels itself and keeps the shadows.
    const bool composited = gdk_screen_is_composited(gtk_widget_get_screen(GTK_WIDGET(window_)));
    gdk_window_shape_combine_region(window, composited ? nullptr : drawn, 0, 0);
    if (drawn != nullptr) cairo_region_destroy(drawn);
}

void ShellWindow::on_realize(GtkWidget*, gpointer self) {
    guarded([&] { static_cast<ShellWindow*>(self)->apply_shapes(); });
}

void ShellWindow::on_composited_changed(GdkScreen*, gpointer self) {
    guarded([&] {
        auto* window = static_cast<ShellWindow*>(self);
        if (!window->destroyed_ && gtk_widget_get_realized(GTK_WIDGET(window->window_))) {
            window->apply_shapes();
        }
    });
}

void ShellWindow::on_destroy(GtkWidget*, gpointer self) {
    guarded([&] {
        auto* window = static_cast<ShellWindow*>(self);
        if (window->destroyed_) return;
        window->destroyed_ = true;
        *window->alive_ = false;
        g_signal_handlers_disconnect_by_data(window->view_, window);
        g_signal_handlers_disconnect_by_data(window->window_, window);
        window->events_.on_destroyed(*window);
    });
}

gboolean ShellWindow::on_request_signal(WebKitUserContentManager*, JSCValue* value,
                                        WebKitScriptMessageReply* reply, gpointer self) {
    guarded([&] {
        auto* window = static_cast<ShellWindow*>(self);
        window->events_.on_request(*window, value, reply);
    });
    return TRUE;
}

// The plain handler of this web view API hands over a result wrapper, not the value itself.
void ShellWindow::on_console_signal(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                    gpointer self) {
    guarded([&] {
        auto* window = static_cast<ShellWindow*>(self);
        window->events_.on_console(*window, webkit_javascript_result_get_js_value(result));
    });
}

gboolean ShellWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer self) {
    gboolean handled = FALSE;
    guarded([&] {
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            webkit_policy_decision_ignore(decision);
            handled = TRUE;
            return;
        }
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return;
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(navigation);
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (is_own_page(uri)) return;
        auto* window = static_cast<ShellWindow*>(self);
        diag::err("Shell: refused navigation of " + window->label_ + " to " +
                  one_line(uri == nullptr ? "" : uri));
        webkit_policy_decision_ignore(decision);
        handled = TRUE;
    });
    return handled;
}

GtkWidget* ShellWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    // Pages never open windows of their own.
    return nullptr;
}

gboolean ShellWindow::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                     gpointer self) {
    guarded([&] {
        // A navigation the shell refused, or one the page replaced, is not a failure.
        if (error != nullptr && (error->domain == WEBKIT_POLICY_ERROR ||
                                 g_error_matches(error, WEBKIT_NETWORK_ERROR,
                                                 WEBKIT_NETWORK_ERROR_CANCELLED))) {
            return;
        }
        auto* window = static_cast<ShellWindow*>(self);
        const std::string text = std::string("failed to load ") + (uri ? uri : "") + ": " +
                                 (error != nullptr ? error->message : "unknown error");
        diag::err(console_line(window->label_, "error", text));
    });
    return TRUE;
}

void ShellWindow::on_web_process_terminated(WebKitWebView* view,
                                            WebKitWebProcessTerminationReason reason,
                                            gpointer self) {
    guarded([&] {
        auto* window = static_cast<ShellWindow*>(self);
        if (window->reloads_ >= kMaxReloads) {
            diag::err("Shell: web process of " + window->label_ + " ended (" +
                      termination_reason(reason) + ")");
            return;
        }
        ++window->reloads_;
        diag::err("Shell: web process of " + window->label_ + " ended (" +
                  termination_reason(reason) + "), reloading");
        webkit_web_view_reload(view);
    });
}

gboolean ShellWindow::on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                      WebKitHitTestResult*, gpointer) {
    return TRUE;
}

}  // namespace vh::shell::gtk
