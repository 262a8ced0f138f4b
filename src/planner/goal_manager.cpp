#include "planner/goal_manager.hpp"

#include <utility>

namespace vh::planner {

std::optional<Plan> get_active_goal(const GoalCell& cell) {
    if (!cell) return std::nullopt;
    auto guard = cell->lock();
    if (!guard) return std::nullopt;
    return guard->get().plan;
}

GoalManager::GoalManager() : active_goal_(std::make_shared<Guarded<ActiveGoal>>()) {}

void GoalManager::set_goal(Plan plan) {
    if (auto guard = active_goal_->lock()) {
        guard->get().plan = std::move(plan);
        ++guard->get().changes;
    }
}

std::optional<Plan> GoalManager::get_active_goal() const {
    return planner::get_active_goal(active_goal_);
}

std::optional<Plan> GoalManager::update_step_status(std::size_t index, std::string_view status) {
    auto guard = active_goal_->lock();
    if (!guard) return std::nullopt;
    ActiveGoal& goal = guard->get();
    if (!goal.plan || index >= goal.plan->steps.size()) return std::nullopt;
    goal.plan->steps[index].status = std::string(status);
    ++goal.changes;
    return goal.plan;
}

void GoalManager::cancel_goal() {
    if (auto guard = active_goal_->lock()) {
        guard->get().plan.reset();
        ++guard->get().changes;
    }
}

}  // namespace vh::planner
