#pragma once
// The active-goal cell: at most one plan, the one running or last run. Copies of a GoalManager
// share the cell. Every operation holds the lock only for its own copy or replacement; a
// poisoned lock reads as "no active goal" and makes changes do nothing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/guarded.hpp"
#include "planner/plan.hpp"

namespace vh::planner {

// The cell's content. `changes` counts every change of `plan`: a writer that finds the count it
// left knows the plan is still exactly what it wrote, and may change only what differs (the
// plan step loop writes one step's status back instead of copying the whole plan).
struct ActiveGoal {
    std::optional<Plan> plan;
    std::uint64_t changes = 0;
};

using GoalCell = std::shared_ptr<Guarded<ActiveGoal>>;

// A copy of the cell's plan; none when the cell is empty or its lock is poisoned.
std::optional<Plan> get_active_goal(const GoalCell& cell);

class GoalManager {
public:
    // A new, empty cell.
    GoalManager();

    void set_goal(Plan plan);
    std::optional<Plan> get_active_goal() const;
    // Sets the status of step `index` of the active plan and gives a copy of the updated plan;
    // none, and nothing changed, when no plan is active or the index is past its steps. Sends
    // no event.
    std::optional<Plan> update_step_status(std::size_t index, std::string_view status);
    void cancel_goal();

    const GoalCell& active_goal() const noexcept { return active_goal_; }

private:
    GoalCell active_goal_;
};

}  // namespace vh::planner
