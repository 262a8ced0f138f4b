#include "planner/goal_manager.hpp"

#include <utility>

namespace vh::planner {

std::optional<Plan> get_active_goal(const GoalCell& cell) {
    if (!cell) return std::nullopt;
    auto guard = cell->lock();
    if (!guard) return std::nullopt;
    return **guard;
}

GoalManager::GoalManager() : active_goal_(std::make_shared<Guarded<std::optional<Plan>>>()) {}

void GoalManager::set_goal(Plan plan) {
    if (auto guard = active_goal_->lock()) **guard = std::move(plan);
}

std::optional<Plan> GoalManager::get_active_goal() const {
    return planner::get_active_goal(active_goal_);
}

std::optional<Plan> GoalManager::update_step_status(std::size_t index, std::string_view status) {
    auto guard = active_goal_->lock();
    if (!guard) return std::nullopt;
    std::optional<Plan>& plan = guard->get();
    if (!plan || index >= plan->steps.size()) return std::nullopt;
    plan->steps[index].status = std::string(status);
    return *plan;
}

void GoalManager::cancel_goal() {
    if (auto guard = active_goal_->lock()) guard->get().reset();
}

}  // namespace vh::planner
