#include "platform/linux/x11/x11_desktop.hpp"

#include "platform/linux/x11/x11_clipboard.hpp"
#include "platform/linux/x11/x11_connection.hpp"
#include "platform/linux/x11/x11_input.hpp"
#include "platform/linux/x11/x11_screen.hpp"
#include "platform/linux/x11/x11_window_system.hpp"

namespace vh::platform::x11 {

std::optional<X11Desktop> open_x11_desktop(std::shared_ptr<ProcessRunner> process_runner,
                                           const char* display_name) {
    auto connection = X11Connection::open(display_name);
    if (!connection) return std::nullopt;
    auto clipboard = X11Clipboard::open(display_name);
    if (!clipboard) return std::nullopt;
    return X11Desktop{
        .window_system =
            std::make_shared<X11WindowSystem>(*connection, std::move(process_runner)),
        .input = std::make_shared<X11Input>(*connection),
        .clipboard = std::move(*clipboard),
        .screen = std::make_shared<X11Screen>(*connection),
    };
}

}  // namespace vh::platform::x11
