#include "shell/headless/recording_backend.hpp"

#include <memory>
#include <sstream>

#include "shell/headless/headless_backend.hpp"
#include "shell/headless/monitor_value.hpp"

namespace vh::shell::headless {

BackendFactory recording_backend() {
    HeadlessOptions options;
    options.input = std::make_shared<std::istringstream>();
    options.output = [](std::string_view) { return true; };
    options.monitor = default_monitor();
    options.record_emits = true;
    return headless_backend(std::move(options));
}

}  // namespace vh::shell::headless
