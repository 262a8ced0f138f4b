#include "action_bus/autonomy_services.hpp"

#include <utility>

#include "intelligence/workspace_engine.hpp"
#include "planner/task_planner.hpp"

namespace vh::action_bus {

AutonomyServices make_autonomy_services(
    const platform::Platform& platform,
    std::shared_ptr<const intelligence::LanguageModelFactory> language_models) {
    namespace health = intelligence::health_monitor;
    health::WallClock clock = health::system_wall_clock;
    if (platform.clock) {
        clock = [clock_seam = platform.clock] { return clock_seam->system_now(); };
    }
    AutonomyServices services;
    services.continue_work = [](const database::SharedDatabase& db) {
        return intelligence::workspace_engine::WorkspaceEngine(db).continue_work();
    };
    services.capture_health_metrics = [clock = std::move(clock)](database::Database& db) {
        return health::capture_health_metrics(db, clock);
    };
    services.plan_goal = [models = std::move(language_models)](
                             const intelligence::GroqSettings& settings, const std::string& goal) {
        return planner::task_planner::TaskPlanner::plan_goal_with(settings, goal, *models);
    };
    services.execute_plan = [](planner::PlannerEngine& engine, planner::Plan plan,
                               shell::AppHandle app) {
        engine.execute_plan(std::move(plan), std::move(app));
    };
    return services;
}

}  // namespace vh::action_bus
