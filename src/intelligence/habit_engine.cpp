#include "intelligence/habit_engine.hpp"

#include <memory>

#include "app_state.hpp"
#include "database/behavior_records.hpp"
#include "diag/diag.hpp"
#include "pipeline/command_services.hpp"

namespace vh::intelligence::habit_engine {
namespace {

bool is_untracked(const std::string& process) {
    return process == "unknown" || process == "vorn_halvex_os" || process == "vorn_halvex_os.exe";
}

}  // namespace

void tracker_pass(const shell::AppHandle& app, TrackerState& state) {
    const auto app_state = app.state<app_state::AppState>();
    if (!app_state || !app_state->db || !app_state->services || !app_state->services->snapshots) {
        return;
    }
    const auto snapshot = app_state->services->snapshots->capture();
    const std::string& process = snapshot.active_window.process_name;
    const std::string& title = snapshot.active_window.title;
    if (is_untracked(process)) return;
    const auto now = app.platform().clock->steady_now();
    if (process == state.last_process && title == state.last_title &&
        now - state.last_logged < kUnchangedLogInterval) {
        return;
    }
    auto db = app_state->db->lock();
    if (!db) return;
    const auto logged = database::log_behavior(
        **db, {process, title, snapshot.browser.url, snapshot.file.active_folder,
               snapshot.file.active_file});
    if (!logged) {
        diag::err("HabitEngine: Failed to log behavior: " + logged.error());
        return;
    }
    state.last_process = process;
    state.last_title = title;
    state.last_logged = now;
}

rt::PeriodicTask start_tracker(const shell::AppHandle& app) {
    auto& clock = *app.platform().clock;
    auto state = std::make_shared<TrackerState>(TrackerState{{}, {}, clock.steady_now()});
    return rt::spawn_periodic(clock, kTrackerPeriod, [app, state] { tracker_pass(app, *state); });
}

}  // namespace vh::intelligence::habit_engine
