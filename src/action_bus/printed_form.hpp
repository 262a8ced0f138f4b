#pragma once
// The printed (debugging) form of requests, as the dispatch line on standard output and the
// command column of an execution record show them. Texts are quoted with text::debug_quote().

#include <map>
#include <string>

#include "action_bus/action_types.hpp"

namespace vh::action_bus {

// {"a": "1", "b": "2"} in key order; an empty map prints as {}.
std::string printed_args(const std::map<std::string, std::string>& args);

// ActionRequest { action_type: DesktopControl, category: "app", action_id: "launch_app",
// args: {"app_name": "chrome"}, timeout_seconds: None, max_retries: Some(2) }
std::string printed_form(const ActionRequest& request);

// What an execution record keeps as its command: DesktopControl({"app_name": "chrome"}).
std::string recorded_command(const ActionRequest& request);

}  // namespace vh::action_bus
