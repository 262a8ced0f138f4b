#pragma once
// The pages' console, forwarded to the native log.

#include "ipc/command_call.hpp"

namespace vh::ipc {

// js_console_log(message): prints "[JS LOG] " and the message exactly as given, line breaks
// included (a stack trace spans lines). Answers nothing.
Result<OrderedJson> js_console_log(const CommandCall& call);

}  // namespace vh::ipc
