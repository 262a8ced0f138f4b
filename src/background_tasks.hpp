#pragma once
// Two periodic tasks of the setup hook: the health check (every 300 s) warns on the console
// and in the developer log when the health report finds issues; the workspace tracker (every
// 60 s) records the active project, file and address into the last work session.

#include <chrono>

#include "app_state.hpp"
#include "database/db.hpp"
#include "intelligence/workspace_engine.hpp"
#include "rt/periodic.hpp"
#include "shell/app_handle.hpp"

namespace vh::background_tasks {

inline constexpr auto kHealthPeriod = std::chrono::seconds(300);
inline constexpr auto kWorkspacePeriod = std::chrono::seconds(60);

// Under the store's lock (poisoned: nothing), a health report; its issues, when there are any,
// joined by "; " go to one stderr line "HealthMonitor: WARNING: System health issues detected:
// <issues>" and one "dev-log" entry (tab "System Health", level "warn", "System health issues:
// <issues>").
void health_pass(const shell::AppHandle& app, const database::SharedDatabase& db);

// One desktop snapshot from the state's snapshot provider, handed to the workspace engine.
void workspace_pass(const app_state::AppState& state,
                    intelligence::workspace_engine::WorkspaceEngine& engine);

rt::PeriodicTask start_health_task(const shell::AppHandle& app, database::SharedDatabase db);
rt::PeriodicTask start_workspace_task(const shell::AppHandle& app,
                                      std::shared_ptr<app_state::AppState> state);

}  // namespace vh::background_tasks
