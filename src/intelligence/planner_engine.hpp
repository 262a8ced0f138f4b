#pragma once
// A second door to the planner: forwards plan execution to the shared planner engine and
// planning to the task planner.

#include <memory>
#include <string>

#include "database/db.hpp"
#include "planner/planner_engine.hpp"

namespace vh::intelligence::planner_engine {

struct PlannerEngine {
    std::shared_ptr<planner::PlannerEngine> engine;

    void execute_plan(planner::Plan plan, shell::AppHandle app) const {
        engine->execute_plan(std::move(plan), std::move(app));
    }
    planner::PlannedGoal generate_plan(const std::string& goal, database::Database& db) const {
        return engine->generate_plan(goal, db);
    }
};

}  // namespace vh::intelligence::planner_engine
