#include "platform/linux/x11/x11_window_system.hpp"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "platform/linux/x11/x11_property.hpp"
#include "text/utf8.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace vh::platform::x11 {
namespace {

// ICCCM WM_STATE values.
constexpr long kWithdrawnState = 0;
constexpr long kNormalState = 1;
constexpr long kIconicState = 3;

// _NET_WM_STATE actions.
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;

Window to_xid(WindowId window) { return static_cast<Window>(window); }

// "what 0x1a00003": an error text naming the window.
Error window_error(const char* what, Window window) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s 0x%lx", what, window);
    return err(buffer);
}

// The window's WM_STATE, absent when it has none (not a managed client) or is gone.
std::optional<long> wm_state(Display* display, Window window) {
    const Atom name = intern(display, "WM_STATE");
    const auto property = read_property(display, window, name, name);
    if (!property) return std::nullopt;
    const auto values = property->longs();
    if (values.empty()) return std::nullopt;
    return values.front();
}

bool has_wm_state(Display* display, Window window) { return wm_state(display, window).has_value(); }

// Whether the server still knows the window. Call it inside an ErrorTrap, which takes the
// error the server sends for a window that is gone.
bool window_exists(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0;
}

struct Tree {
    Window parent = 0;
    std::vector<Window> children{};  // bottom to top
};

std::optional<Tree> query_tree(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return std::nullopt;
    Tree tree{parent, std::vector<Window>(children, children + count)};
    if (children != nullptr) XFree(children);
    return tree;
}

// The first window at or below this one (depth first, topmost child first) that has WM_STATE:
// a window manager's frame holds its client.
Window client_below(Display* display, Window window, int depth) {
    if (has_wm_state(display, window)) return window;
    if (depth == 0) return 0;
    const auto tree = query_tree(display, window);
    if (!tree) return 0;
    for (auto child = tree->children.rbegin(); child != tree->children.rend(); ++child) {
        if (const Window client = client_below(display, *child, depth - 1); client != 0) {
            return client;
        }
    }
    return 0;
}

// The focused window walked up to the top-level client that holds it; 0 when none.
Window focus_client(Display* display, Window root) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot) return 0;
    for (Window window = focus; window != 0 && window != root;) {
        if (has_wm_state(display, window)) return window;
        const auto tree = query_tree(display, window);
        if (!tree) return 0;
        if (tree->parent == root) return client_below(display, window, 2);
        window = tree->parent;
    }
    return 0;
}

// The window that _NET_ACTIVE_WINDOW names, 0 when none. Read here because libxdo's
// xdo_get_active_window leaks its copy of _NET_SUPPORTED on every call.
Window net_active_window(Display* display, Window root) {
    const auto property =
        read_property(display, root, intern(display, "_NET_ACTIVE_WINDOW"), XA_WINDOW);
    if (!property || property->type != XA_WINDOW) return 0;
    const auto values = property->longs();
    return values.empty() ? 0 : static_cast<Window>(static_cast<unsigned long>(values.front()));
}

// _NET_WM_NAME as UTF-8, else WM_NAME in whatever encoding it declares.
std::string read_title(Display* display, Window window) {
    const Atom utf8 = intern(display, "UTF8_STRING");
    if (const auto name = read_property(display, window, intern(display, "_NET_WM_NAME"), utf8);
        name && name->type == utf8 && name->format == 8) {
        return text::utf8_lossy(std::string_view(
            reinterpret_cast<const char*>(name->data.data()), name->data.size()));
    }
    XTextProperty property{};
    if (XGetTextProperty(display, window, &property, XA_WM_NAME) == 0) return "";
    std::string title;
    char** list = nullptr;
    int count = 0;
    if (property.value != nullptr &&
        Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success &&
        list != nullptr) {
        for (int i = 0; i < count; ++i) title += list[i];
        XFreeStringList(list);
    }
    if (property.value != nullptr) XFree(property.value);
    return text::utf8_lossy(title);
}

void send_to_root(Display* display, Window root, Window window, const char* message,
                  std::initializer_list<long> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = intern(display, message);
    event.xclient.format = 32;
    int i = 0;
    for (const long value : data) event.xclient.data.l[i++] = value;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// A single-valued CARDINAL property, absent when the window lacks it.
std::optional<long> cardinal(Display* display, Window window, const char* name) {
    const auto property = read_property(display, window, intern(display, name), XA_CARDINAL);
    if (!property || property->type != XA_CARDINAL) return std::nullopt;
    const auto values = property->longs();
    if (values.empty()) return std::nullopt;
    return values.front();
}

// What xdo_activate_window does: switch to the window's desktop, then ask the window manager
// to activate it with source indication 2. libxdo itself is not used here because it reads the
// window's properties without checking for failure and crashes on a window that has just gone.
Result<void> activate(const X11Connection::Handles& x, Window window) {
    const auto supported = read_property(x.display, x.root, intern(x.display, "_NET_SUPPORTED"),
                                         XA_ATOM);
    const auto atoms = supported ? supported->longs() : std::vector<long>{};
    if (std::find(atoms.begin(), atoms.end(),
                  static_cast<long>(intern(x.display, "_NET_ACTIVE_WINDOW"))) == atoms.end()) {
        return window_error("The window manager cannot activate window", window);
    }
    const auto desktop = cardinal(x.display, window, "_NET_WM_DESKTOP");
    const auto current = cardinal(x.display, x.root, "_NET_CURRENT_DESKTOP");
    // Xlib widens the 32-bit 0xFFFFFFFF ("on every desktop") to a long with its sign.
    const bool on_every_desktop = desktop && (*desktop & 0xFFFFFFFF) == 0xFFFFFFFF;
    if (desktop && current && *desktop != *current && !on_every_desktop) {
        send_to_root(x.display, x.root, x.root, "_NET_CURRENT_DESKTOP", {*desktop, CurrentTime});
    }
    send_to_root(x.display, x.root, window, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
    XFlush(x.display);
    return ok();
}

// Adds or removes both maximised states through the window manager; the request comes from a
// pager-like tool (source 2), not the application.
void change_maximised(const X11Connection::Handles& x, Window window, long action) {
    send_to_root(x.display, x.root, window, "_NET_WM_STATE",
                 {action, static_cast<long>(intern(x.display, "_NET_WM_STATE_MAXIMIZED_VERT")),
                  static_cast<long>(intern(x.display, "_NET_WM_STATE_MAXIMIZED_HORZ")), 2});
}

}  // namespace

X11WindowSystem::X11WindowSystem(std::shared_ptr<X11Connection> connection,
                                 std::shared_ptr<ProcessRunner> process_runner)
    : connection_(std::move(connection)), process_runner_(std::move(process_runner)) {}

WindowId X11WindowSystem::foreground() const {
    return connection_->with([](const X11Connection::Handles& x) -> WindowId {
        ErrorTrap trap(x.display);
        if (const Window active = net_active_window(x.display, x.root);
            active != 0 && !trap.failed()) {
            // The window manager may leave a closed window named as the active one.
            return window_exists(x.display, active) ? static_cast<WindowId>(active) : no_window;
        }
        const Window client = focus_client(x.display, x.root);
        return trap.failed() ? no_window : static_cast<WindowId>(client);
    });
}

std::vector<WindowId> X11WindowSystem::windows_front_to_back() const {
    return connection_->with([](const X11Connection::Handles& x) {
        ErrorTrap trap(x.display);
        std::vector<WindowId> windows;
        const auto stacking = read_property(
            x.display, x.root, intern(x.display, "_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
        if (stacking && stacking->type == XA_WINDOW) {
            const auto ids = stacking->longs();  // bottom to top
            for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
                windows.push_back(static_cast<WindowId>(static_cast<unsigned long>(*id)));
            }
            return windows;
        }
        const auto tree = query_tree(x.display, x.root);
        if (!tree) return windows;
        for (auto child = tree->children.rbegin(); child != tree->children.rend(); ++child) {
            if (const Window client = client_below(x.display, *child, 2); client != 0) {
                windows.push_back(static_cast<WindowId>(client));
            }
        }
        return windows;
    });
}

bool X11WindowSystem::is_visible(WindowId window) const {
    if (window == no_window) return false;
    return connection_->with([window](const X11Connection::Handles& x) {
        ErrorTrap trap(x.display);
        const auto state = wm_state(x.display, to_xid(window));
        return state && (*state == kNormalState || *state == kIconicState);
    });
}

std::string X11WindowSystem::title(WindowId window) const {
    if (window == no_window) return "";
    return connection_->with([window](const X11Connection::Handles& x) {
        ErrorTrap trap(x.display);
        std::string title = read_title(x.display, to_xid(window));
        return trap.failed() ? std::string() : title;
    });
}

Pid X11WindowSystem::process_id(WindowId window) const {
    if (window == no_window) return 0;
    return connection_->with([window](const X11Connection::Handles& x) -> Pid {
        ErrorTrap trap(x.display);
        // _NET_WM_PID read directly: xdo_get_pid_window crashes on a window that is gone.
        const auto pid = cardinal(x.display, to_xid(window), "_NET_WM_PID");
        return trap.failed() || !pid || *pid <= 0 ? 0 : static_cast<Pid>(*pid);
    });
}

std::optional<std::filesystem::path> X11WindowSystem::image_path(Pid pid) const {
    if (pid == 0 || !process_runner_) return std::nullopt;
    return process_runner_->image_path(pid);
}

Result<void> X11WindowSystem::show(WindowId window, ShowCmd command) {
    return connection_->with([&](const X11Connection::Handles& x) -> Result<void> {
        ErrorTrap trap(x.display);
        const Window xid = to_xid(window);
        if (!wm_state(x.display, xid) || trap.failed()) {
            return window_error("No such window:", xid);
        }
        switch (command) {
            case ShowCmd::Minimize:
                if (XIconifyWindow(x.display, xid, x.screen) == 0) {
                    return window_error("Cannot minimise window", xid);
                }
                XFlush(x.display);
                return ok();
            case ShowCmd::ShowMaximized:
                change_maximised(x, xid, kStateAdd);
                return activate(x, xid);
            case ShowCmd::Restore:
                change_maximised(x, xid, kStateRemove);
                return activate(x, xid);
        }
        return window_error("Unknown show command for window", xid);
    });
}

Result<void> X11WindowSystem::set_foreground(WindowId window) {
    return connection_->with([window](const X11Connection::Handles& x) -> Result<void> {
        ErrorTrap trap(x.display);
        const Window xid = to_xid(window);
        const auto state = wm_state(x.display, xid);
        if (!state || *state == kWithdrawnState || trap.failed()) {
            return window_error("No such window:", xid);
        }
        return activate(x, xid);
    });
}

}  // namespace vh::platform::x11
