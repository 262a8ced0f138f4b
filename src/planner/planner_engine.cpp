#include "planner/planner_engine.hpp"

#include <utility>

#include "diag/diag.hpp"
#include "rt/spawn.hpp"

namespace vh::planner {

void PlannerEngine::execute_plan(Plan plan, shell::AppHandle app) {
    goal_manager.set_goal(plan);
    rt::spawn([plan = std::move(plan), app = std::move(app)] {
        app.emit("planner-update", to_json(plan));
        diag::err(
            "PlannerEngine: Running plan steps is not available yet; the plan stays pending.");
    });
}

}  // namespace vh::planner
