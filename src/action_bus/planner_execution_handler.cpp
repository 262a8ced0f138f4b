#include "action_bus/planner_execution_handler.hpp"

#include <utility>

namespace vh::action_bus {

PlannerExecutionHandler::PlannerExecutionHandler(std::shared_ptr<planner::PlannerEngine> planner,
                                                 database::SharedDatabase db)
    : planner_(std::move(planner)), db_(std::move(db)) {}

HandlerResult PlannerExecutionHandler::execute(const ActionRequest& /*request*/,
                                               shell::AppHandle& /*app*/) {
    return not_available_yet(ActionType::PlannerExecution);
}

}  // namespace vh::action_bus
