#include "setup_hook.hpp"

#include "app_state.hpp"

namespace vh::startup {

Result<void> setup_hook(shell::AppHandle& app) {
    // Queued actions may run from here on; the background tasks start after this.
    if (auto state = app.state<app_state::AppState>(); state && state->action_bus) {
        state->action_bus->start();
    }
    return ok();
}

}  // namespace vh::startup
