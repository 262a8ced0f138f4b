#pragma once
// Answers a test can impose on the headless backend in place of the window model's own: the
// monitor query (a monitor, none, or a failure), and failures of window creation, of setting
// the inner size and of reading a window's address. Unset fields leave the model in charge.

#include <optional>
#include <string>

#include "core/result.hpp"
#include "shell/window_options.hpp"

namespace vh::shell::headless {

struct ScriptedAnswers {
    std::optional<Result<std::optional<MonitorInfo>>> current_monitor;
    std::optional<std::string> create_window_error;
    std::optional<std::string> set_inner_size_error;
    std::optional<std::string> url_error;
};

}  // namespace vh::shell::headless
