#pragma once
// The fixed plans used when no language model plans: a keyword table tested in order against
// the lower-cased goal as plain substrings ("flutter", "python", "node" or "npm", "rust",
// "docker", "git", the desktop-shell keyword), each giving a short list of version checks
// (status "Pending", the check in verify_cmd, no exec_cmd); no keyword gives the generic
// three steps without commands. A check whose program is "python" names Python as
// python_program finds it on the PATH ("python3" where there is no "python").

#include <string_view>
#include <vector>

#include "planner/plan.hpp"
#include "platform/env.hpp"

namespace vh::planner {

// Python looked up on the environment's PATH.
std::vector<Step> rule_plan_for(std::string_view goal, const platform::Env& env);
// Python looked up on the assistant's own PATH, which is the one the plan's commands run with.
std::vector<Step> rule_plan_for(std::string_view goal);

}  // namespace vh::planner
