#pragma once
// The language-model side of planning: the prompt for a goal, and reading the model's reply as
// a list of steps.

#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "planner/plan.hpp"

namespace vh::planner {

// The planning prompt with the goal inserted unchanged; lines joined by line feeds, none after
// the last.
std::string planning_prompt(std::string_view goal);

// The reply without its code fence: trimmed; every leading "```json", then every leading
// "```", then every trailing "```" removed; trimmed again.
std::string clean_planning_reply(std::string_view reply);

// The cleaned reply read as one JSON array of steps (the whole text; a key given twice is
// refused). The error is the reader's text.
Result<std::vector<Step>> read_planned_steps(std::string_view cleaned);

}  // namespace vh::planner
