#pragma once
// Top-level windows on X11 through the EWMH hints a window manager keeps (_NET_ACTIVE_WINDOW,
// _NET_CLIENT_LIST_STACKING, _NET_WM_STATE), with plain ICCCM fallbacks (input focus, WM_STATE,
// the root's children) when there is no such manager. A WindowId is the client window's XID.

#include <memory>

#include "platform/desktop.hpp"
#include "platform/linux/x11/x11_connection.hpp"

namespace vh::platform::x11 {

class X11WindowSystem final : public WindowSystem {
public:
    // The process runner answers image_path().
    X11WindowSystem(std::shared_ptr<X11Connection> connection,
                    std::shared_ptr<ProcessRunner> process_runner);

    WindowId foreground() const override;
    std::vector<WindowId> windows_front_to_back() const override;
    bool is_visible(WindowId window) const override;
    std::string title(WindowId window) const override;
    Pid process_id(WindowId window) const override;
    std::optional<std::filesystem::path> image_path(Pid pid) const override;
    Result<void> show(WindowId window, ShowCmd command) override;
    Result<void> set_foreground(WindowId window) override;

private:
    std::shared_ptr<X11Connection> connection_;
    std::shared_ptr<ProcessRunner> process_runner_;
};

}  // namespace vh::platform::x11
