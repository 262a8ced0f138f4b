#pragma once
// The fixed plans used when no language model plans: a keyword table tested in order against
// the lower-cased goal as plain substrings ("flutter", "python", "node" or "npm", "rust",
// "docker", "git", the desktop-shell keyword), each giving a short list of version checks
// (status "Pending", the check in verify_cmd, no exec_cmd); no keyword gives the generic
// three steps without commands.

#include <string_view>
#include <vector>

#include "planner/plan.hpp"

namespace vh::planner {

std::vector<Step> rule_plan_for(std::string_view goal);

}  // namespace vh::planner
