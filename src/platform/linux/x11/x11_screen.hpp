#pragma once
// Displays and screen pictures on X11: the RandR monitors, or the whole screen without them,
// and the root window's pixels over a display's rectangle.

#include <memory>

#include "platform/linux/x11/x11_connection.hpp"
#include "platform/screen.hpp"

namespace vh::platform::x11 {

class X11Screen final : public Screen {
public:
    explicit X11Screen(std::shared_ptr<X11Connection> connection);

    Result<std::vector<DisplayInfo>> list_displays() override;
    Result<RgbaImage> capture(const DisplayInfo& display) override;

private:
    std::shared_ptr<X11Connection> connection_;
};

}  // namespace vh::platform::x11
