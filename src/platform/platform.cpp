#include "platform/platform.hpp"

#include "platform/linux/curl_http_client.hpp"
#include "platform/linux/process_runner.hpp"
#include "platform/linux/system_clock.hpp"

namespace vh::platform {

Platform make_linux_platform() {
    Platform platform;
    platform.process_runner = std::make_shared<LinuxProcessRunner>();
    platform.env = std::make_shared<ProcessEnv>();
    platform.clock = std::make_shared<SystemClock>();
    platform.http_client = std::make_shared<CurlHttpClient>();
    return platform;
}

}  // namespace vh::platform
