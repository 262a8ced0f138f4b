#pragma once
// Runs the PlannerExecution actions: "execute_plan" turns the "goal" argument into a plan and
// starts the planner engine on it, answering at once; a plan whose commands a language model
// wrote waits for the user's approval instead.

#include <memory>

#include "action_bus/action_handler.hpp"
#include "action_bus/autonomy_services.hpp"
#include "database/db.hpp"
#include "planner/planner_engine.hpp"

namespace vh::action_bus {

class PlannerExecutionHandler final : public ActionHandler {
public:
    PlannerExecutionHandler(std::shared_ptr<planner::PlannerEngine> planner,
                            database::SharedDatabase db, AutonomyServices autonomy);

    // Always ready. Another verb: "Unsupported planner action: <id>"; no or an empty goal:
    // "Missing goal argument"; a poisoned store: "Failed to lock database". The store is locked
    // only to read the language-model settings and released before planning, so a slow
    // language-model request never holds up other store users. A stop requested while planning
    // answers "Action cancelled" and starts nothing. A model's plan with commands is held for
    // approval and the answer is the approval request (planner/plan_approval.hpp). Otherwise the
    // plan goes to execute_plan with a copy of the application handle and the answer is
    // "Started executing plan for goal: <goal>", or, when no step holds a command, "I have no
    // commands to run for '<goal>'; its steps were not run.".
    HandlerResult execute(const ActionRequest& request, shell::AppHandle& app) override;

    const std::shared_ptr<planner::PlannerEngine>& planner() const noexcept { return planner_; }
    const database::SharedDatabase& db() const noexcept { return db_; }

private:
    std::shared_ptr<planner::PlannerEngine> planner_;
    database::SharedDatabase db_;
    AutonomyServices autonomy_;
};

}  // namespace vh::action_bus
