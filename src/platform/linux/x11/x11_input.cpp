#include "platform/linux/x11/x11_input.hpp"

#include <cstdio>

#include "platform/linux/x11/vk_keysyms.hpp"
#include "platform/us_keyboard.hpp"

#include <X11/extensions/XTest.h>

namespace vh::platform::x11 {
namespace {

// The keyboard map as the server has it now. Xlib's own copy is not used: it follows changes
// only when the connection reads the notices of them, which this one does not.
class KeyboardMap {
public:
    explicit KeyboardMap(Display* display) {
        XDisplayKeycodes(display, &low_, &high_);
        map_ = XGetKeyboardMapping(display, static_cast<KeyCode>(low_), high_ - low_ + 1,
                                   &per_code_);
    }
    ~KeyboardMap() {
        if (map_ != nullptr) XFree(map_);
    }
    KeyboardMap(const KeyboardMap&) = delete;
    KeyboardMap& operator=(const KeyboardMap&) = delete;

    // The keycode whose unshifted keysym is this one, else any keycode that has it; 0 for none.
    unsigned int keycode_of(KeySym keysym) const {
        for (const int column : {0, -1}) {
            for (int code = low_; code <= high_; ++code) {
                for (int i = column < 0 ? 0 : column; i < (column < 0 ? per_code_ : column + 1);
                     ++i) {
                    if (at(code, i) == keysym) return static_cast<unsigned int>(code);
                }
            }
        }
        return 0;
    }

    // The highest keycode without any keysym, 0 when every keycode is taken.
    unsigned int spare_keycode() const {
        for (int code = high_; code >= low_; --code) {
            bool empty = true;
            for (int i = 0; i < per_code_; ++i) empty = empty && at(code, i) == NoSymbol;
            if (empty) return static_cast<unsigned int>(code);
        }
        return 0;
    }

private:
    KeySym at(int code, int column) const {
        if (map_ == nullptr || column >= per_code_) return NoSymbol;
        return map_[(code - low_) * per_code_ + column];
    }

    int low_ = 0;
    int high_ = 0;
    int per_code_ = 0;
    KeySym* map_ = nullptr;
};

void bind_keycode(Display* display, unsigned int keycode, KeySym keysym) {
    KeySym syms[2] = {keysym, keysym};
    XChangeKeyboardMapping(display, static_cast<int>(keycode), 2, syms, 1);
    XSync(display, False);
}

}  // namespace

X11Input::X11Input(std::shared_ptr<X11Connection> connection)
    : connection_(std::move(connection)) {}

X11Input::~X11Input() {
    connection_->with([this](const X11Connection::Handles& x) {
        if (spare_keycode_ != 0) bind_keycode(x.display, spare_keycode_, NoSymbol);
    });
}

Result<Point> X11Input::cursor_pos() const {
    return connection_->with([](const X11Connection::Handles& x) -> Result<Point> {
        Window root = 0;
        Window child = 0;
        int root_x = 0;
        int root_y = 0;
        int window_x = 0;
        int window_y = 0;
        unsigned int mask = 0;
        if (XQueryPointer(x.display, x.root, &root, &child, &root_x, &root_y, &window_x,
                          &window_y, &mask) == False) {
            return err("The pointer is on another screen");
        }
        return Point{root_x, root_y};
    });
}

Result<void> X11Input::set_cursor_pos(int x_pos, int y_pos) {
    return connection_->with([&](const X11Connection::Handles& x) -> Result<void> {
        if (XTestFakeMotionEvent(x.display, x.screen, x_pos, y_pos, CurrentTime) == 0) {
            return err("Cannot move the pointer: no XTest extension");
        }
        XSync(x.display, False);
        return ok();
    });
}

Result<void> X11Input::mouse(MouseAction action) {
    const bool left = action == MouseAction::LeftDown || action == MouseAction::LeftUp;
    const bool press = action == MouseAction::LeftDown || action == MouseAction::RightDown;
    return connection_->with([&](const X11Connection::Handles& x) -> Result<void> {
        if (XTestFakeButtonEvent(x.display, left ? 1 : 3, press ? True : False, CurrentTime) ==
            0) {
            return err("Cannot send a button event: no XTest extension");
        }
        XSync(x.display, False);
        return ok();
    });
}

Result<void> X11Input::key(VirtualKey vk, bool up) {
    const auto keysym = keysym_for_vk(vk);
    if (!keysym) {
        char text[64];
        std::snprintf(text, sizeof text, "No key for virtual-key code 0x%02X",
                      static_cast<unsigned int>(vk));
        return err(text);
    }
    return connection_->with([&](const X11Connection::Handles& x) -> Result<void> {
        const unsigned int keycode = keycode_for(x, *keysym);
        if (keycode == 0) return err("No free keycode for the key");
        if (XTestFakeKeyEvent(x.display, keycode, up ? False : True, CurrentTime) == 0) {
            return err("Cannot send a key event: no XTest extension");
        }
        XSync(x.display, False);
        return ok();
    });
}

std::optional<CharKey> X11Input::key_for_char(char32_t c) const {
    return us_layout_key_for_char(c);
}

unsigned int X11Input::keycode_for(const X11Connection::Handles& x, unsigned long keysym) {
    const KeyboardMap map(x.display);
    if (const unsigned int code = map.keycode_of(keysym); code != 0) return code;
    // The binding stays until another missing keysym needs the keycode, so that the client
    // receiving the event still finds the keysym when it gets round to looking it up.
    if (spare_keycode_ == 0) spare_keycode_ = map.spare_keycode();
    if (spare_keycode_ == 0) return 0;
    bind_keycode(x.display, spare_keycode_, keysym);
    return spare_keycode_;
}

}  // namespace vh::platform::x11
