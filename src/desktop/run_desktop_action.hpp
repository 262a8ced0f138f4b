#pragma once
// run_desktop_action(action, args): one desktop automation verb, run as a task. The presence
// shows Working while it runs and Monitoring again once it has succeeded or failed. It is
// handed the verb, its arguments, the application and the presence, nothing more of the
// shared state (the IPC body, ipc/desktop_commands.hpp, takes them from the call).

#include <functional>
#include <map>
#include <string>

#include "consciousness/presence_state.hpp"
#include "core/guarded.hpp"
#include "core/json.hpp"
#include "core/result.hpp"
#include "shell/app_handle.hpp"

namespace vh::desktop {

// One verb: reads its keys from `args` and acts; answers the verb's JSON value or an error.
using DesktopAction = std::function<Result<OrderedJson>(const Json& args,
                                                        const shell::AppHandle& app)>;
using AutomationTable = std::map<std::string, DesktopAction, std::less<>>;

// The verbs, matched by exact, case-sensitive name: the automation runtime's seven.
const AutomationTable& automation_table();

// Looks the verb up in `table` and runs it; an unknown verb fails with "Unknown action: <verb>".
Result<OrderedJson> run_action(const AutomationTable& table, const std::string& verb,
                               const Json& args, const shell::AppHandle& app);

// One call: presence Working, the verb from `table`, presence Monitoring (also when the verb
// fails or throws), then the verb's answer or error.
Result<OrderedJson> run_desktop_action(const AutomationTable& table, const std::string& verb,
                                       const Json& args, const shell::AppHandle& app,
                                       Guarded<consciousness::PresenceState>& presence);

}  // namespace vh::desktop
