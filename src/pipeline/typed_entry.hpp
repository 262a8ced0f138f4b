#pragma once
// A command typed on a page: the user's turn is recorded, the desktop snapshot refreshed, a
// correction of the previous command applied, the emergency and task-control phrases matched on
// the text as typed, then references resolved into placeholders and the command run through the
// resolved-command pipeline. The reply goes back to the page; the turn, with the memories its
// command stored, is handed to the memory engine in the background.

#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"
#include "shell/app_handle.hpp"

namespace vh::app_state {
struct AppState;
}
namespace vh::ipc {
class CommandCall;
}

namespace vh::pipeline {

// The whole typed road; never fails. The presence goes Thinking while the command runs and back
// to Monitoring at once when no reply is being spoken.
std::string process_intent(std::string_view text, app_state::AppState& state,
                           const shell::AppHandle& app);

// The IPC body of "process_intent": the page argument "text", answered with the reply.
Result<OrderedJson> process_intent_command(const ipc::CommandCall& call);

}  // namespace vh::pipeline
