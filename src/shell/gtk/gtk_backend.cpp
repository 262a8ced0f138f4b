#include "shell/gtk/gtk_backend.hpp"

#include "shell/gtk/gl_probe.hpp"

#include <glib-unix.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <mutex>

#include "diag/diag.hpp"
#include "rt/catch_all.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/gtk/gl_probe.hpp"
#include "shell/gtk/scheme_handler.hpp"
#include "shell/shell_ops.hpp"

namespace vh::shell::gtk {

namespace {

constexpr const char* kOwnPagesOnlyText = "the bridge serves only the application's own pages";

std::string value_text(JSCValue* value) {
    if (value == nullptr || !jsc_value_is_string(value)) return {};
    gchar* text = jsc_value_to_string(value);
    std::string copy = text != nullptr ? text : "";
    g_free(text);
    return copy;
}

// One pending answer to a page: the reply object and the JS context its value is made in.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    std::shared_ptr<bool> alive;

    void answer(const std::string& text) {
        if (*alive) {
            JSCValue* value = jsc_value_new_string(context, text.c_str());
            webkit_script_message_reply_return_value(reply, value);
            g_object_unref(value);
        }
        release();
    }
    void release() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
};

void set_default_icon(const RgbaImage& icon) {
    if (icon.pixels.size() != static_cast<std::size_t>(icon.width) * icon.height * 4) return;
    GBytes* bytes = g_bytes_new(icon.pixels.data(), icon.pixels.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8,
                                                  static_cast<int>(icon.width),
                                                  static_cast<int>(icon.height),
                                                  static_cast<int>(icon.width * 4));
    gtk_window_set_default_icon(pixbuf);
    g_object_unref(pixbuf);
    g_bytes_unref(bytes);
}

bool inspector_wanted(const platform::Platform& platform) {
    if (!platform.env) return false;
    const auto value = platform.env->get("HALVEX_WEB_INSPECTOR");
    return value && *value == "1";
}

}  // namespace

GtkBackend::GtkBackend(const BackendConfig& config, std::shared_ptr<const AssetSource> assets)
    : context_(config.context),
      platform_(config.platform),
      loop_thread_(std::this_thread::get_id()),
      tasks_([](std::function<void()>& task) {
          auto run = [&] { task(); };
          rt::run_guarded(run);
      }),
      events_([this](QueuedEvent& event) {
          auto send = [&] { deliver(event); };
          rt::run_guarded(send);
      }) {
    web_context_ = webkit_web_context_new_ephemeral();
    register_page_scheme(web_context_, std::move(assets));
    setup_.context = web_context_;
    setup_.bridge_source = config.context.bridge_script;
    setup_.web_inspector = inspector_wanted(config.platform);
    const GlFacts gl = probe_display_gl();
    setup_.hardware_gl = gl.hardware;
    if (!gl.hardware) {
        diag::out("Shell: no hardware GL on this display (" + one_line(gl.renderer) +
                  "); pages are painted in software");
    }
    set_default_icon(config.context.default_icon);
    loop_ = g_main_loop_new(nullptr, FALSE);
}

GtkBackend::~GtkBackend() {
    ended_ = true;
    tasks_.close();
    events_.close();
    windows_.clear();
    g_main_loop_unref(loop_);
    g_object_unref(web_context_);
}

bool GtkBackend::is_loop_thread() const {
    return loop_thread_.load() == std::this_thread::get_id();
}

bool GtkBackend::has_ended() const { return ended_.load(); }

bool GtkBackend::post(std::function<void()> task) {
    if (ended_.load()) return false;
    return tasks_.push(std::move(task));
}

void GtkBackend::emit(const std::string& name, const OrderedJson& payload) {
    std::lock_guard lock(event_mutex_);
    (void)events_.push(QueuedEvent{next_event_id_++, name, payload});
}

void GtkBackend::request_exit(int code) {
    (void)post([this, code] { begin_exit(code); });
}

std::vector<std::string> GtkBackend::window_labels() const {
    std::lock_guard lock(labels_mutex_);
    return labels_;
}

Result<ShellWindow*> GtkBackend::find(std::string_view label) {
    for (const auto& window : windows_) {
        if (window->label() == label) return window.get();
    }
    return err(no_window_text(label));
}

Result<void> GtkBackend::create_window(const WindowOptions& options) {
    if (find(options.label)) {
        return err("a window labelled \"" + options.label + "\" already exists");
    }
    WindowEvents& events = *this;
    windows_.push_back(std::make_unique<ShellWindow>(options, setup_, events));
    std::lock_guard lock(labels_mutex_);
    labels_.push_back(options.label);
    return ok();
}

int GtkBackend::scale_of(ShellWindow& window) {
    return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window.window())));
}

Result<std::optional<MonitorInfo>> GtkBackend::current_monitor(std::string_view label) {
    auto window = find(label);
    if (!window) return err(window.error());
    GtkWidget* widget = GTK_WIDGET((*window)->window());
    if (!gtk_widget_get_realized(widget)) gtk_widget_realize(widget);
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(widget),
                                                            gtk_widget_get_window(widget));
    if (monitor == nullptr) return std::optional<MonitorInfo>();
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    return std::optional<MonitorInfo>(MonitorInfo{
        static_cast<std::uint32_t>(std::max(0, area.width * scale)),
        static_cast<std::uint32_t>(std::max(0, area.height * scale)), static_cast<double>(scale),
        area.x * scale, area.y * scale});
}

Result<PhysicalSize> GtkBackend::inner_size(std::string_view label) {
    auto window = find(label);
    if (!window) return err(window.error());
    int width = 0;
    int height = 0;
    gtk_window_get_size((*window)->window(), &width, &height);
    const int scale = scale_of(**window);
    return PhysicalSize{static_cast<std::uint32_t>(std::max(0, width * scale)),
                        static_cast<std::uint32_t>(std::max(0, height * scale))};
}

Result<PhysicalPosition> GtkBackend::position(std::string_view label) {
    auto window = find(label);
    if (!window) return err(window.error());
    int x = 0;
    int y = 0;
    gtk_window_get_position((*window)->window(), &x, &y);
    const int scale = scale_of(**window);
    return PhysicalPosition{x * scale, y * scale};
}

Result<void> GtkBackend::set_inner_size(std::string_view label, PhysicalSize size) {
    auto window = find(label);
    if (!window) return err(window.error());
    const auto scale = static_cast<std::uint32_t>(scale_of(**window));
    const int width = static_cast<int>(std::max<std::uint32_t>(1, size.width / scale));
    const int height = static_cast<int>(std::max<std::uint32_t>(1, size.height / scale));
    gtk_window_resize((*window)->window(), width, height);
    return ok();
}

Result<void> GtkBackend::set_position(std::string_view label, PhysicalPosition position) {
    auto window = find(label);
    if (!window) return err(window.error());
    const double scale = scale_of(**window);
    gtk_window_move((*window)->window(), static_cast<int>(std::floor(position.x / scale)),
                    static_cast<int>(std::floor(position.y / scale)));
    return ok();
}

Result<void> GtkBackend::set_ignore_cursor_events(std::string_view label, bool ignore) {
    auto window = find(label);
    if (!window) return err(window.error());
    (*window)->set_ignore_cursor_events(ignore);
    return ok();
}

Result<void> GtkBackend::show(std::string_view label) {
    auto window = find(label);
    if (!window) return err(window.error());
    (*window)->show();
    return ok();
}

Result<void> GtkBackend::hide(std::string_view label) {
    auto window = find(label);
    if (!window) return err(window.error());
    (*window)->hide();
    return ok();
}

Result<void> GtkBackend::set_focus(std::string_view label) {
    auto window = find(label);
    if (!window) return err(window.error());
    gtk_window_present((*window)->window());
    return ok();
}

Result<void> GtkBackend::close(std::string_view label) {
    auto window = find(label);
    if (!window) return err(window.error());
    (*window)->destroy();
    return ok();
}

Result<bool> GtkBackend::is_visible(std::string_view label) {
    auto window = find(label);
    if (!window) return err(window.error());
    return (*window)->is_visible();
}

Result<std::string> GtkBackend::url(std::string_view label) {
    auto window = find(label);
    if (!window) return err(window.error());
    const char* uri = webkit_web_view_get_uri((*window)->view());
    if (uri == nullptr) return err("the window has no address yet");
    return std::string(uri);
}

WebKitWebView* GtkBackend::web_view(std::string_view label) {
    auto window = find(label);
    return window ? (*window)->view() : nullptr;
}

GtkWindow* GtkBackend::gtk_window(std::string_view label) {
    auto window = find(label);
    return window ? (*window)->window() : nullptr;
}

void GtkBackend::on_request(ShellWindow& window, JSCValue* message,
                            WebKitScriptMessageReply* reply) {
    auto pending = std::make_shared<PendingReply>(PendingReply{
        webkit_script_message_reply_ref(reply),
        JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))), window.alive()});
    if (!window.shows_own_page()) {
        pending->answer(bridge_reply(err(kOwnPagesOnlyText)));
        return;
    }
    auto request = parse_bridge_request(value_text(message));
    if (!request) {
        pending->answer(bridge_reply(err(request.error())));
        return;
    }
    const std::string label = window.label();
    if (request->kind == BridgeRequest::Kind::ShellOp) {
        ShellOpHost ops;
        ops.identity = &context_.identity;
        ops.launcher = platform_.launcher.get();
        ops.emit = [this](const std::string& name, const OrderedJson& payload) {
            emit(name, payload);
        };
        ops.inner_size = [this, label] { return inner_size(label); };
        ops.scale_factor = [this, label]() -> Result<double> {
            auto found = find(label);
            if (!found) return err(found.error());
            return static_cast<double>(scale_of(**found));
        };
        ops.is_visible = [this, label] { return is_visible(label); };
        ops.toggle_maximize = [this, label]() -> Result<void> {
            auto found = find(label);
            if (!found) return err(found.error());
            GtkWindow* gtk = (*found)->window();
            if (gtk_window_is_maximized(gtk)) {
                gtk_window_unmaximize(gtk);
            } else {
                gtk_window_maximize(gtk);
            }
            return ok();
        };
        ops.set_shape = [this, label](const WindowShape& shape) -> Result<void> {
            auto found = find(label);
            if (!found) return err(found.error());
            (*found)->set_shape(shape);
            return ok();
        };
        pending->answer(bridge_reply(run_shell_op(ops, label, request->name, request->args)));
        return;
    }
    // The answer may come from any thread; it is always given on the main thread.
    Responder responder(request->name, [this, pending](Result<OrderedJson> outcome) {
        auto text = std::make_shared<std::string>(bridge_reply(outcome));
        auto give = [pending, text] { pending->answer(*text); };
        if (is_loop_thread()) {
            give();
        } else if (!post(give)) {
            // The loop has ended: the window is gone and the reply is left unanswered.
        }
    });
    if (host_ == nullptr) {
        responder.reject(command_not_found_text(request->name));
        return;
    }
    host_->deliver(
        InvokeCall{request->name, std::move(request->args), label, std::move(responder)});
}

void GtkBackend::on_console(ShellWindow& window, JSCValue* message) {
    const Json entry = Json::parse(value_text(message), nullptr, false);
    if (!entry.is_object()) return;
    const auto text = [&](const char* key) {
        const auto found = entry.find(key);
        return found != entry.end() && found->is_string() ? found->get<std::string>()
                                                          : std::string();
    };
    diag::err(console_line(window.label(), text("level"), text("text")));
}

void GtkBackend::on_destroyed(ShellWindow& window) {
    const auto found = std::find_if(windows_.begin(), windows_.end(),
                                    [&](const auto& held) { return held.get() == &window; });
    if (found == windows_.end()) return;
    {
        std::lock_guard lock(labels_mutex_);
        labels_.erase(std::remove(labels_.begin(), labels_.end(), window.label()), labels_.end());
    }
    // Freed once the destroy signal has returned: this call runs inside it.
    ShellWindow* released = found->release();
    windows_.erase(found);
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            delete static_cast<ShellWindow*>(data);
            return G_SOURCE_REMOVE;
        },
        released, nullptr);
    if (windows_.empty()) begin_exit(0);
}

void GtkBackend::deliver(QueuedEvent& event) {
    const std::string script = event_script(event.id, event.name, event.payload);
    for (const auto& window : windows_) {
        webkit_web_view_evaluate_javascript(window->view(), script.c_str(),
                                            static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    }
}

void GtkBackend::begin_exit(int code) {
    if (exiting_ || host_ == nullptr) return;
    exiting_ = true;
    exit_code_ = code;
    host_->exit_requested();
    host_->exited();
    ended_ = true;
    g_main_loop_quit(loop_);
}

Result<int> GtkBackend::run(BackendHost& host) {
    loop_thread_.store(std::this_thread::get_id());
    host_ = &host;
    auto on_signal = [](gpointer self) -> gboolean {
        auto stop = [&] { static_cast<GtkBackend*>(self)->begin_exit(0); };
        rt::run_guarded(stop);
        return G_SOURCE_CONTINUE;
    };
    const guint sigint = g_unix_signal_add(SIGINT, on_signal, this);
    const guint sigterm = g_unix_signal_add(SIGTERM, on_signal, this);
    const Result<void> started = host.start();
    if (started && !exiting_) g_main_loop_run(loop_);
    ended_ = true;
    g_source_remove(sigint);
    g_source_remove(sigterm);
    tasks_.close();
    events_.close();
    // The windows go with the run; their destroy signals find the run already ending.
    exiting_ = true;
    while (!windows_.empty()) windows_.back()->destroy();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    host_ = nullptr;
    if (!started) return err(started.error());
    return exit_code_;
}

bool init_gtk_on_x11() {
    // GDK keeps a copy of the backend choice and drops (without freeing) the one before, so it
    // is made once per process.
    static std::once_flag x11_only;
    std::call_once(x11_only, [] { gdk_set_allowed_backends("x11"); });
    return gtk_init_check(nullptr, nullptr);
}

BackendFactory gtk_backend(GtkBackendOptions options) {
    return [options](const BackendConfig& config) -> Result<std::shared_ptr<Backend>> {
        if (!init_gtk_on_x11()) {
            const char* display = std::getenv("DISPLAY");
            return err(std::string("cannot open display \"") + (display ? display : "") + "\"");
        }
        auto assets = options.assets ? options.assets
                                     : std::shared_ptr<const AssetSource>(
                                           std::make_shared<EmbeddedAssetSource>());
        return std::shared_ptr<Backend>(std::make_shared<GtkBackend>(config, std::move(assets)));
    };
}

std::shared_ptr<GtkBackend> gtk_backend_of(const AppHandle& app) {
    return std::dynamic_pointer_cast<GtkBackend>(app.backend());
}

}  // namespace vh::shell::gtk
