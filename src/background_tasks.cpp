#include "background_tasks.hpp"

#include <memory>
#include <string>
#include <utility>

#include "action_bus/autonomy_services.hpp"
#include "dev_log.hpp"
#include "diag/diag.hpp"
#include "intelligence/health_monitor.hpp"
#include "pipeline/command_services.hpp"

namespace vh::background_tasks {

void health_pass(const shell::AppHandle& app, const database::SharedDatabase& db) {
    if (!db) return;
    auto store = db->lock();
    if (!store) return;
    const auto report = intelligence::health_monitor::capture_health_metrics(**store, app.platform());
    if (report.issues.empty()) return;
    std::string joined;
    for (const auto& issue : report.issues) {
        if (!joined.empty()) joined += "; ";
        joined += issue;
    }
    diag::err("HealthMonitor: WARNING: System health issues detected: " + joined);
    dev_log::log_dev_event(app, "System Health", "warn", "System health issues: " + joined);
}

void workspace_pass(const app_state::AppState& state,
                    intelligence::workspace_engine::WorkspaceEngine& engine) {
    if (!state.services || !state.services->snapshots) return;
    engine.track_current_state(state.services->snapshots->capture());
}

rt::PeriodicTask start_health_task(const shell::AppHandle& app, database::SharedDatabase db) {
    return rt::spawn_periodic(*app.platform().clock, kHealthPeriod,
                              [app, db = std::move(db)] { health_pass(app, db); });
}

rt::PeriodicTask start_workspace_task(const shell::AppHandle& app,
                                      std::shared_ptr<app_state::AppState> state) {
    auto engine = std::make_shared<intelligence::workspace_engine::WorkspaceEngine>(
        state->db, action_bus::make_session_openers(app.platform()));
    return rt::spawn_periodic(*app.platform().clock, kWorkspacePeriod,
                              [state = std::move(state), engine] { workspace_pass(*state, *engine); });
}

}  // namespace vh::background_tasks
