#pragma once
// The hook the shell runs once, on the event-loop thread, when the application is ready. It
// places the overlay, starts the action bus and the periodic tasks, registers start at login
// and opens the microphone; until those pieces exist it has nothing to do.

#include "core/result.hpp"
#include "shell/app_handle.hpp"

namespace vh::startup {

Result<void> setup_hook(shell::AppHandle& app);

// Stops the microphone threads the hook started and waits, up to a short limit, until they have
// ended, so nothing is heard or printed after the program's closing line.
void stop_listening();

}  // namespace vh::startup
