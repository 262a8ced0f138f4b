#pragma once
// The autonomy services the action handlers call (work sessions, the health snapshot, goal
// planning, plan execution), as replaceable functions so tests can hand in fakes.
// make_autonomy_services binds the program's own; as those services grow, only the binding
// changes.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "database/db.hpp"
#include "intelligence/health_monitor.hpp"
#include "intelligence/language_model.hpp"
#include "intelligence/session_manager.hpp"
#include "planner/plan.hpp"
#include "planner/planner_engine.hpp"
#include "platform/platform.hpp"
#include "shell/app_handle.hpp"

namespace vh::action_bus {

struct AutonomyServices {
    // Reopens the newest work session; locks the store itself.
    std::function<Result<std::string>(const database::SharedDatabase&)> continue_work;
    // The health snapshot; the caller holds the store's lock.
    std::function<intelligence::health_monitor::HealthReport(database::Database&)>
        capture_health_metrics;
    // A plan for the goal, and whether a model wrote it; needs no store.
    std::function<planner::PlannedGoal(const intelligence::GroqSettings&, const std::string& goal)>
        plan_goal;
    // Makes the plan active and starts it in the background; returns at once.
    std::function<void(planner::PlannerEngine&, planner::Plan, shell::AppHandle)> execute_plan;
    // Advice on an error log or screen text, without the language model; locks the store
    // itself.
    std::function<std::string(const database::SharedDatabase&, std::string_view log)>
        analyze_error;
};

// The desktop side of restoring a work session, never through a command interpreter:
// start_editor is apps.start_with("code", {path}) (a path that begins with "-" goes as "./" and
// the path, so the editor never reads it as an option; no Apps seam fails), open_path is
// desktop::control::open_file and open_site is desktop::control::open_website.
intelligence::session_manager::SessionOpeners make_session_openers(
    const platform::Platform& platform);

// The program's services: WorkspaceEngine::continue_work with make_session_openers,
// capture_health_metrics over the platform's machine facts,
// TaskPlanner::plan_goal_with asking the models of `language_models` (the command services'
// factory, never null) and
// PlannerEngine::execute_plan, and DeveloperEngine::analyze_error.
AutonomyServices make_autonomy_services(
    const platform::Platform& platform,
    std::shared_ptr<const intelligence::LanguageModelFactory> language_models);

}  // namespace vh::action_bus
