#pragma once
// run_desktop_action(action, args): one desktop automation verb, run as a task. The presence
// shows Working while it runs and Monitoring again once it has succeeded or failed.

#include <functional>
#include <map>
#include <string>

#include "core/json.hpp"
#include "core/result.hpp"
#include "ipc/command_call.hpp"
#include "shell/app_handle.hpp"

namespace vh::desktop {

// One verb: reads its keys from `args` and acts; answers the verb's JSON value or an error.
using DesktopAction = std::function<Result<OrderedJson>(const Json& args,
                                                        const shell::AppHandle& app)>;
using AutomationTable = std::map<std::string, DesktopAction, std::less<>>;

// The verbs, matched by exact, case-sensitive name. No verb is available yet.
const AutomationTable& automation_table();

// Looks the verb up in `table` and runs it; an unknown verb fails with "Unknown action: <verb>".
Result<OrderedJson> run_action(const AutomationTable& table, const std::string& verb,
                               const Json& args, const shell::AppHandle& app);

// The command body over `table`: presence Working, the verb, presence Monitoring (also when
// the verb fails or throws), then the verb's answer or error.
Result<OrderedJson> run_desktop_action_with(const AutomationTable& table,
                                            const ipc::CommandCall& call);

// The bound body: the above over automation_table().
Result<OrderedJson> run_desktop_action(const ipc::CommandCall& call);

}  // namespace vh::desktop
