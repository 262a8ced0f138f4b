#include "setup_hook.hpp"

#include "app_state.hpp"
#include "intelligence/memory_engine.hpp"
#include "overlay_manager.hpp"
#include "shell/app_context.hpp"

namespace vh::startup {

Result<void> setup_hook(shell::AppHandle& app) {
    // The configured main window becomes the bubble in the bottom-right corner.
    if (const auto main = app.get_window(shell::kMainWindowLabel)) {
        if (auto placed = overlay::position_bottom_right(*main, overlay::kBubbleSize); !placed) {
            return placed;
        }
    }
    // Queued actions may run from here on; the background tasks start after this.
    if (auto state = app.state<app_state::AppState>(); state && state->action_bus) {
        state->action_bus->start();
    }
    // The background tasks, in order: first the screen-context tracker (a pass a second)...
    if (auto state = app.state<app_state::AppState>(); state && state->screen_context) {
        state->screen_context->start();
    }
    // ...then the hourly memory decay sweep; its first pass comes an hour from now.
    if (auto state = app.state<app_state::AppState>();
        state && state->db && app.platform().clock) {
        (void)intelligence::memory_engine::start_decay_task(*app.platform().clock, state->db);
    }
    return ok();
}

}  // namespace vh::startup
