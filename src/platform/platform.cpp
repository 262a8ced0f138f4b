#include "platform/platform.hpp"

#include "platform/linux/curl_http_client.hpp"
#include "platform/linux/process_runner.hpp"
#include "platform/linux/system_clock.hpp"
#include "platform/linux/x11/x11_desktop.hpp"

namespace vh::platform {

Platform make_linux_platform() {
    Platform platform;
    platform.process_runner = std::make_shared<LinuxProcessRunner>();
    platform.env = std::make_shared<ProcessEnv>();
    platform.clock = std::make_shared<SystemClock>();
    platform.http_client = std::make_shared<CurlHttpClient>();
    // The desktop seams need an X display; without one they stay null.
    if (auto desktop = x11::open_x11_desktop(platform.process_runner)) {
        platform.window_system = std::move(desktop->window_system);
        platform.input = std::move(desktop->input);
        platform.clipboard = std::move(desktop->clipboard);
        platform.screen = std::move(desktop->screen);
    }
    return platform;
}

}  // namespace vh::platform
