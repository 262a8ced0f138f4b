#pragma once
// Synthetic pointer and key events on X11 through the XTest extension. Keys arrive as Windows
// virtual-key codes and are sent as the keycode of their US-layout keysym; a keysym that the
// current keyboard map lacks is bound to a spare keycode, which keeps it until another missing
// keysym needs that keycode, so that the receiving client can still look it up.

#include <memory>

#include "platform/desktop.hpp"
#include "platform/linux/x11/x11_connection.hpp"

namespace vh::platform::x11 {

class X11Input final : public Input {
public:
    explicit X11Input(std::shared_ptr<X11Connection> connection);
    ~X11Input() override;

    Result<Point> cursor_pos() const override;
    Result<void> set_cursor_pos(int x, int y) override;
    Result<void> mouse(MouseAction action) override;
    Result<void> key(VirtualKey vk, bool up) override;
    std::optional<CharKey> key_for_char(char32_t c) const override;

private:
    // The keycode that sends the keysym, binding the spare keycode when needed; 0 when the
    // keyboard map has no room. Called with the connection locked.
    unsigned int keycode_for(const X11Connection::Handles& x, unsigned long keysym);

    std::shared_ptr<X11Connection> connection_;
    // The spare keycode once one was needed, else 0; guarded by the connection.
    unsigned int spare_keycode_ = 0;
};

}  // namespace vh::platform::x11
