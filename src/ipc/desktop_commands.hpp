#pragma once
// Commands that act on the desktop.

#include "ipc/command_call.hpp"

namespace vh::ipc {

// run_desktop_action(action, args): desktop::run_desktop_action over the program's automation
// table, handed the calling application and the shared presence.
Result<OrderedJson> run_desktop_action_command(const CommandCall& call);

}  // namespace vh::ipc
