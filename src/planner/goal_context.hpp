#pragma once
// A read-only summary of a plan: which steps are done, failed and left, and the share done.

#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "planner/plan.hpp"

namespace vh::planner {

struct GoalContext {
    std::string goal;
    std::vector<std::string> completed_steps;
    std::vector<std::string> failed_steps;
    // "(Running) <name>" for a running step, the bare name for any other status.
    std::vector<std::string> remaining_steps;
    double completion_percent = 0.0;  // completed / all x 100; 0 without steps

    // Sorts the steps by their status text, compared exactly ("running" is not "Running").
    static GoalContext from_plan(const Plan& plan);

    friend bool operator==(const GoalContext&, const GoalContext&) = default;
};

// Reads {"goal", "completed_steps", "failed_steps", "remaining_steps", "completion_percent"};
// errors name "struct GoalContext".
Result<GoalContext> goal_context_from_json(const OrderedJson& value);

}  // namespace vh::planner
