#include "action_bus/autonomy_services.hpp"

#include <utility>

#include "desktop/control.hpp"
#include "intelligence/developer_engine.hpp"
#include "intelligence/workspace_engine.hpp"
#include "planner/task_planner.hpp"

namespace vh::action_bus {

intelligence::session_manager::SessionOpeners make_session_openers(
    const platform::Platform& platform) {
    intelligence::session_manager::SessionOpeners openers;
    openers.start_editor = [apps = platform.apps](std::string_view path) -> Result<void> {
        if (!apps) return err("applications are not available");
        std::string argument(path);
        if (argument.starts_with('-')) argument = "./" + argument;
        return apps->start_with("code", {std::move(argument)});
    };
    openers.open_path = [platform](std::string_view path) {
        return desktop::control::open_file(platform, path);
    };
    openers.open_site = [platform](std::string_view site) {
        return desktop::control::open_website(platform, site);
    };
    return openers;
}

AutonomyServices make_autonomy_services(
    const platform::Platform& platform,
    std::shared_ptr<const intelligence::LanguageModelFactory> language_models) {
    AutonomyServices services;
    services.continue_work = [platform](const database::SharedDatabase& db) {
        return intelligence::workspace_engine::WorkspaceEngine(db, make_session_openers(platform))
            .continue_work();
    };
    services.capture_health_metrics = [platform](database::Database& db) {
        return intelligence::health_monitor::capture_health_metrics(db, platform);
    };
    services.plan_goal = [models = std::move(language_models)](
                             const intelligence::GroqSettings& settings, const std::string& goal) {
        return planner::task_planner::TaskPlanner::plan_goal_with(settings, goal, *models);
    };
    services.execute_plan = [](planner::PlannerEngine& engine, planner::Plan plan,
                               shell::AppHandle app) {
        engine.execute_plan(std::move(plan), std::move(app));
    };
    services.analyze_error = [](const database::SharedDatabase& db, std::string_view log) {
        return intelligence::developer_engine::DeveloperEngine{}.analyze_error(db, log);
    };
    return services;
}

}  // namespace vh::action_bus
