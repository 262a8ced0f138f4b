#pragma once
// Routes one IPC call to its command body. It holds no state and takes no lock.
//
// A name that is not a bound command (compared as exact bytes) is not handled: dispatch
// returns false and the shell rejects the call. For a bound command it obtains the shell
// arguments (managed state, calling window, application) and checks the page arguments
// against the command table; a failure rejects the call with the shell's text and the body
// does not run. A sync command runs on the event-loop thread and is answered before dispatch
// returns; an async command becomes a job of the run time's blocking pool (its body may wait)
// that does all of that and answers when it ends, while dispatch returns at once. An async call
// that its command's urgent test picks out (a typed stop) runs instead on a thread of its own,
// started at once, so it never waits behind other calls. An answer of nothing resolves with null; an
// exception escaping a body rejects with "task failed: <what()>".

#include <memory>

#include "ipc/command_registry.hpp"
#include "shell/app.hpp"
#include "shell/app_handle.hpp"
#include "shell/invoke_call.hpp"

namespace vh::ipc {

bool dispatch(shell::InvokeCall call, shell::AppHandle& app, const CommandRegistry& registry);

// The shell's invoke handler over this registry.
shell::InvokeHandler invoke_handler(std::shared_ptr<const CommandRegistry> registry);

}  // namespace vh::ipc
