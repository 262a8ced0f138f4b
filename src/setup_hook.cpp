#include "setup_hook.hpp"

#include <chrono>
#include <memory>
#include <vector>

#include "app_state.hpp"
#include "background_tasks.hpp"
#include "core/guarded.hpp"
#include "core/never_destroyed.hpp"
#include "diag/diag.hpp"
#include "intelligence/habit_engine.hpp"
#include "intelligence/memory_engine.hpp"
#include "intelligence/proactive_assistant.hpp"
#include "overlay_manager.hpp"
#include "screen_context_engine.hpp"
#include "settings.hpp"
#include "shell/app_context.hpp"
#include "voice/wake_word_service.hpp"

namespace vh::startup {
namespace {

// The wake-word services started by the hook, kept for the life of the process.
using WakeWordHolder = Guarded<std::vector<std::unique_ptr<voice::WakeWordService>>>;

// The six periodic tasks, in their start order.
void start_background_tasks(shell::AppHandle& app,
                            const std::shared_ptr<app_state::AppState>& state) {
    if (state->screen_context) state->screen_context->start();
    if (!app.platform().clock) return;
    // The tasks run until the program ends; their handles are not needed.
    if (state->db) {
        (void)intelligence::memory_engine::start_decay_task(*app.platform().clock, state->db);
    }
    (void)intelligence::habit_engine::start_tracker(app);
    (void)intelligence::proactive_assistant::start_proactive_loop(app);
    if (state->db) {
        (void)background_tasks::start_workspace_task(app, state);
        (void)background_tasks::start_health_task(app, state->db);
    }
}

}  // namespace

Result<void> setup_hook(shell::AppHandle& app) {
    diag::out("VORN OS: Setting up background services...");
    // The configured main window becomes the bubble in the bottom-right corner; the program
    // runs on without it.
    if (const auto main = app.get_window(shell::kMainWindowLabel)) {
        if (auto placed = overlay::position_bottom_right(*main, overlay::kBubbleSize); !placed) {
            diag::err("Setup: could not place the overlay: " + placed.error());
        }
    }
    if (auto state = app.state<app_state::AppState>()) {
        // Queued actions may run from here on; the background tasks start after this.
        if (state->action_bus) state->action_bus->start();
        start_background_tasks(app, state);
    }
    // Registered at every start, so a removal through the settings lasts until the next one;
    // a registrar that cannot be made or written changes nothing.
    if (app.platform().env) {
        if (auto registrar = settings::startup_registrar(*app.platform().env)) {
            (void)(*registrar)->enable();
        }
    }
    auto service = std::make_unique<voice::WakeWordService>(app);
    if (auto started = service->start(); !started) {
        diag::err("Failed to start WakeWord microphone stream: " + started.error());
    }
    if (auto holder = never_destroyed<WakeWordHolder>().lock()) {
        (*holder)->push_back(std::move(service));
    }
    return ok();
}

void stop_listening() {
    if (auto holder = never_destroyed<WakeWordHolder>().lock()) {
        for (const auto& service : **holder) service->stop();
    }
    // A listener notices the stop at its next poll; the limit only matters for a microphone
    // that never returns from a read.
    (void)voice::WakeWordService::wait_for_listeners_to_end(std::chrono::seconds(2));
}

}  // namespace vh::startup
