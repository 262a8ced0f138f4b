#pragma once
// Runs the PlannerExecution actions (planning and running a goal).

#include <memory>

#include "action_bus/action_handler.hpp"
#include "database/db.hpp"
#include "planner/planner_engine.hpp"

namespace vh::action_bus {

class PlannerExecutionHandler final : public ActionHandler {
public:
    PlannerExecutionHandler(std::shared_ptr<planner::PlannerEngine> planner,
                            database::SharedDatabase db);

    HandlerResult execute(const ActionRequest& request, shell::AppHandle& app) override;

    const std::shared_ptr<planner::PlannerEngine>& planner() const noexcept { return planner_; }
    const database::SharedDatabase& db() const noexcept { return db_; }

private:
    std::shared_ptr<planner::PlannerEngine> planner_;
    database::SharedDatabase db_;
};

}  // namespace vh::action_bus
