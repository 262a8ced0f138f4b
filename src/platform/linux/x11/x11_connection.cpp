#include "platform/linux/x11/x11_connection.hpp"

#include <map>
#include <mutex>

namespace vh::platform::x11 {
namespace {

// The first error code seen per display since its trap was set; absent when no trap is set.
std::mutex g_errors_mutex;
std::map<Display*, int>& trapped_errors() {
    static std::map<Display*, int> errors;
    return errors;
}

int record_error(Display* display, XErrorEvent* event) {
    std::lock_guard lock(g_errors_mutex);
    auto& errors = trapped_errors();
    const auto found = errors.find(display);
    if (found != errors.end() && found->second == Success) found->second = event->error_code;
    return 0;
}

}  // namespace

void install_error_handler() {
    static std::once_flag once;
    std::call_once(once, [] { XSetErrorHandler(record_error); });
}

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    std::lock_guard lock(g_errors_mutex);
    trapped_errors()[display_] = Success;
}

ErrorTrap::~ErrorTrap() {
    XSync(display_, False);
    std::lock_guard lock(g_errors_mutex);
    trapped_errors().erase(display_);
}

bool ErrorTrap::failed() {
    XSync(display_, False);
    std::lock_guard lock(g_errors_mutex);
    auto& slot = trapped_errors()[display_];
    const bool failed = slot != Success;
    slot = Success;
    return failed;
}

Atom intern(Display* display, const char* name) { return XInternAtom(display, name, False); }

Result<std::shared_ptr<X11Connection>> X11Connection::open(const char* display_name) {
    XInitThreads();
    install_error_handler();
    Display* display = XOpenDisplay(display_name);
    if (display == nullptr) return err("Cannot open the X display");
    xdo_t* xdo = xdo_new_with_opened_display(display, display_name, 0);
    if (xdo == nullptr) {
        XCloseDisplay(display);
        return err("Cannot start libxdo on the X display");
    }
    // libxdo may install its own handler; errors must still be recorded, not fatal.
    XSetErrorHandler(record_error);
    xdo->quiet = 1;
    const int screen = DefaultScreen(display);
    const Handles handles{display, xdo, RootWindow(display, screen), screen};
    return std::shared_ptr<X11Connection>(new X11Connection(handles));
}

X11Connection::~X11Connection() {
    xdo_free(handles_.xdo);
    XCloseDisplay(handles_.display);
}

}  // namespace vh::platform::x11
