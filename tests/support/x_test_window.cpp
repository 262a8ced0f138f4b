#include "support/x_test_window.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/linux/x11/latin1.hpp"
#include "platform/linux/x11/x11_connection.hpp"
#include "platform/linux/x11/x11_property.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xft/Xft.h>

namespace vh::test {

using namespace std::chrono_literals;

struct XTestWindow::Impl {
    Display* display = nullptr;
    Window window = 0;
    Atom utf8 = 0;
    Atom targets = 0;
    Atom clipboard = 0;

    mutable std::mutex mutex;  // the display, and everything below
    mutable std::condition_variable changed;
    bool mapped = false;
    bool has_focus = false;
    std::vector<RecordedKey> keys;
    std::vector<unsigned> keycodes;  // of the same events
    std::vector<RecordedButton> buttons;
    std::map<Atom, std::string> owned;  // selection -> text served

    // The drawn text; the font and drawing are null without lines.
    std::vector<std::string> lines;
    XftFont* font = nullptr;
    XftDraw* draw = nullptr;
    XftColor black{};
    bool black_allocated = false;

    std::atomic<bool> stopping{false};
    std::thread thread;

    ~Impl() {
        stopping = true;
        if (thread.joinable()) thread.join();
        if (display != nullptr) {
            if (draw != nullptr) XftDrawDestroy(draw);
            const int screen = DefaultScreen(display);
            if (black_allocated) {
                XftColorFree(display, DefaultVisual(display, screen),
                             DefaultColormap(display, screen), &black);
            }
            if (font != nullptr) XftFontClose(display, font);
            if (window != 0) XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }

    void run() {
        while (!stopping) {
            {
                std::lock_guard lock(mutex);
                while (XPending(display) > 0) {
                    XEvent event;
                    XNextEvent(display, &event);
                    handle(event);
                }
                XFlush(display);
            }
            changed.notify_all();
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            ::poll(&fd, 1, 10);
        }
    }

    // Called with the mutex held.
    void handle(XEvent& event) {
        switch (event.type) {
            case MapNotify:
                mapped = true;
                break;
            case Expose:
                if (event.xexpose.count == 0) draw_lines();
                break;
            case UnmapNotify:
                mapped = false;
                break;
            case FocusIn:
                if (event.xfocus.detail != NotifyPointer) has_focus = true;
                break;
            case FocusOut:
                if (event.xfocus.detail != NotifyPointer) has_focus = false;
                break;
            case KeyPress:
            case KeyRelease: {
                KeySym keysym = NoSymbol;
                char buffer[16];
                XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
                const char* name = keysym != NoSymbol ? XKeysymToString(keysym) : nullptr;
                keys.push_back({event.type == KeyPress, name != nullptr ? name : "?"});
                keycodes.push_back(event.xkey.keycode);
                break;
            }
            case ButtonPress:
            case ButtonRelease:
                buttons.push_back({event.type == ButtonPress, event.xbutton.button,
                                   event.xbutton.x_root, event.xbutton.y_root});
                break;
            case MappingNotify:
                XRefreshKeyboardMapping(&event.xmapping);
                break;
            case SelectionClear:
                owned.erase(event.xselectionclear.selection);
                break;
            case SelectionRequest:
                serve(event.xselectionrequest);
                break;
            default:
                break;
        }
    }

    static constexpr int kMargin = 20;

    // The baseline of line i, in window pixels: lines one and a half font heights apart.
    int baseline(std::size_t line) const {
        const int pitch = (font->ascent + font->descent) * 3 / 2;
        return kMargin + font->ascent + static_cast<int>(line) * pitch;
    }

    // The advance of the text in the font.
    int advance(const std::string& text) const {
        XGlyphInfo extents{};
        XftTextExtentsUtf8(display, font, reinterpret_cast<const FcChar8*>(text.data()),
                           static_cast<int>(text.size()), &extents);
        return extents.xOff;
    }

    // Called with the mutex held.
    void draw_lines() {
        if (draw == nullptr) return;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            XftDrawStringUtf8(draw, &black, font, kMargin, baseline(i),
                              reinterpret_cast<const FcChar8*>(lines[i].data()),
                              static_cast<int>(lines[i].size()));
        }
        XFlush(display);
    }

    // Opens the font and the drawing for the lines; false when the font cannot be opened.
    bool prepare_text(const XTestWindowOptions& options) {
        lines = options.lines;
        if (lines.empty()) return true;
        const int screen = DefaultScreen(display);
        font = XftFontOpen(display, screen, XFT_FAMILY, XftTypeString, "DejaVu Sans Mono",
                           XFT_PIXEL_SIZE, XftTypeDouble, static_cast<double>(options.font_px),
                           nullptr);
        if (font == nullptr) return false;
        XRenderColor colour{0, 0, 0, 0xFFFF};
        black_allocated = XftColorAllocValue(display, DefaultVisual(display, screen),
                                             DefaultColormap(display, screen), &colour, &black);
        draw = XftDrawCreate(display, window, DefaultVisual(display, screen),
                             DefaultColormap(display, screen));
        return black_allocated && draw != nullptr;
    }

    void serve(const XSelectionRequestEvent& request) {
        platform::x11::send_selection_notify(display, request, answer(request));
    }

    // Writes the answer to a request; the property that holds it, or None to refuse.
    Atom answer(const XSelectionRequestEvent& request) {
        const auto text = owned.find(request.selection);
        if (text == owned.end()) return None;
        const Atom property = request.property != None ? request.property : request.target;
        if (request.target == targets) {
            const Atom list[] = {targets, utf8, XA_STRING};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list), 3);
            return property;
        }
        if (request.target == utf8 || request.target == XA_STRING) {
            const std::string bytes = request.target == utf8
                                          ? text->second
                                          : platform::x11::utf8_to_latin1(text->second);
            XChangeProperty(display, request.requestor, property, request.target, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
            return property;
        }
        return None;
    }

    bool wait(std::chrono::milliseconds timeout, const std::function<bool()>& done) const {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, done);
    }
};

std::unique_ptr<XTestWindow> XTestWindow::create(const XTestWindowOptions& options,
                                                 std::string* error) {
    auto fail = [error](const char* text) -> std::unique_ptr<XTestWindow> {
        if (error != nullptr) *error = text;
        return nullptr;
    };
    XInitThreads();
    // Xlib's default handler would end the test on an error such as a vanished requestor.
    platform::x11::install_error_handler();
    auto impl = std::make_unique<Impl>();
    impl->display = XOpenDisplay(nullptr);
    if (impl->display == nullptr) return fail("cannot open the display");
    Display* display = impl->display;
    // XCloseDisplay runs the extensions' close hooks newest first. Xft's hook frees its glyph
    // sets and pictures through Xrender; if Xrender's hook ran before it, Xrender would record
    // the closing display afresh and keep that record after the close, and the next display
    // opened at the same address would be sent requests from it (a reply that never comes, or
    // Xlib's "extra reply data" abort). Asking for Xrender first makes its hook the older one.
    int render_event = 0;
    int render_error = 0;
    (void)XRenderQueryExtension(display, &render_event, &render_error);
    const int screen = DefaultScreen(display);
    impl->utf8 = XInternAtom(display, "UTF8_STRING", False);
    impl->targets = XInternAtom(display, "TARGETS", False);
    impl->clipboard = XInternAtom(display, "CLIPBOARD", False);

    XSetWindowAttributes attributes{};
    attributes.background_pixel = options.rgb;  // a 24-bit TrueColor screen takes RGB as is
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | StructureNotifyMask | FocusChangeMask |
                            PropertyChangeMask;
    impl->window = XCreateWindow(display, RootWindow(display, screen), options.x, options.y,
                                 options.width, options.height, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWBackPixel | CWEventMask, &attributes);

    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = options.x;
    hints.y = options.y;
    hints.width = static_cast<int>(options.width);
    hints.height = static_cast<int>(options.height);
    XSetWMNormalHints(display, impl->window, &hints);
    XWMHints wm_hints{};
    wm_hints.flags = InputHint | StateHint;
    wm_hints.input = True;
    wm_hints.initial_state = NormalState;
    XSetWMHints(display, impl->window, &wm_hints);
    if (!impl->prepare_text(options)) return fail("cannot open the font DejaVu Sans Mono");
    const long pid = static_cast<long>(getpid());
    XChangeProperty(display, impl->window, XInternAtom(display, "_NET_WM_PID", False),
                    XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);

    std::unique_ptr<XTestWindow> window(new XTestWindow(std::move(impl)));
    window->set_title(options.title);
    {
        std::lock_guard lock(window->impl_->mutex);
        XMapRaised(display, window->impl_->window);
        XFlush(display);
    }
    Impl* raw = window->impl_.get();
    raw->thread = std::thread([raw] { raw->run(); });
    if (!raw->wait(5s, [raw] { return raw->mapped; })) return fail("the window was not mapped");
    if (!window->wait_focused(1s) && !window->activate()) {
        return fail("the window did not get the focus");
    }
    return window;
}

XTestWindow::XTestWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

XTestWindow::~XTestWindow() = default;

std::int64_t XTestWindow::id() const { return static_cast<std::int64_t>(impl_->window); }

std::optional<TextBox> XTestWindow::text_box(std::size_t line, std::size_t first_char,
                                             std::size_t count) const {
    std::lock_guard lock(impl_->mutex);
    if (impl_->font == nullptr || line >= impl_->lines.size()) return std::nullopt;
    const std::string& text = impl_->lines[line];
    const std::size_t first = std::min(first_char, text.size());
    const std::size_t end = std::min(first + count, text.size());
    Display* display = impl_->display;
    int root_x = 0;
    int root_y = 0;
    Window child = 0;
    XTranslateCoordinates(display, impl_->window, DefaultRootWindow(display), 0, 0, &root_x,
                          &root_y, &child);
    const int left = impl_->advance(text.substr(0, first));
    const int right = impl_->advance(text.substr(0, end));
    TextBox box;
    box.x = root_x + Impl::kMargin + left;
    box.y = root_y + impl_->baseline(line) - impl_->font->ascent;
    box.width = right - left;
    box.height = impl_->font->ascent + impl_->font->descent;
    return box;
}

void XTestWindow::set_title(const std::string& title, bool net_wm_name) {
    std::lock_guard lock(impl_->mutex);
    Display* display = impl_->display;
    const Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
    if (net_wm_name) {
        XChangeProperty(display, impl_->window, net_name, impl_->utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()),
                        static_cast<int>(title.size()));
    } else {
        XDeleteProperty(display, impl_->window, net_name);
    }
    const std::string latin1 = platform::x11::utf8_to_latin1(title);
    XChangeProperty(display, impl_->window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()),
                    static_cast<int>(latin1.size()));
    XSync(display, False);
}

bool XTestWindow::activate(std::chrono::milliseconds timeout) {
    {
        std::lock_guard lock(impl_->mutex);
        Display* display = impl_->display;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = impl_->window;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // from a pager: window managers do not refuse it
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(display);
    }
    return wait_focused(timeout);
}

bool XTestWindow::wait_focused(std::chrono::milliseconds timeout) const {
    return impl_->wait(timeout, [this] { return impl_->has_focus; });
}

bool XTestWindow::focused() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->has_focus;
}

std::vector<RecordedKey> XTestWindow::keys() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->keys;
}

std::vector<unsigned> XTestWindow::keycodes() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->keycodes;
}

std::vector<RecordedButton> XTestWindow::buttons() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->buttons;
}

void XTestWindow::clear_events() {
    std::lock_guard lock(impl_->mutex);
    impl_->keys.clear();
    impl_->keycodes.clear();
    impl_->buttons.clear();
}

bool XTestWindow::wait_for_keys(std::size_t count, std::chrono::milliseconds timeout) const {
    return impl_->wait(timeout, [this, count] { return impl_->keys.size() >= count; });
}

bool XTestWindow::wait_for_buttons(std::size_t count, std::chrono::milliseconds timeout) const {
    return impl_->wait(timeout, [this, count] { return impl_->buttons.size() >= count; });
}

bool XTestWindow::own_selection(XSelectionName selection, const std::string& text) {
    std::lock_guard lock(impl_->mutex);
    Display* display = impl_->display;
    const Atom atom = selection == XSelectionName::Primary ? XA_PRIMARY : impl_->clipboard;
    XSetSelectionOwner(display, atom, impl_->window, CurrentTime);
    if (XGetSelectionOwner(display, atom) != impl_->window) return false;
    impl_->owned[atom] = text;
    return true;
}

std::optional<std::string> command_output(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string out;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        out.append(buffer.data(), got);
    }
    return ::pclose(pipe) == 0 ? std::optional<std::string>(std::move(out)) : std::nullopt;
}

}  // namespace vh::test
