#pragma once
// The system check, the swarm's fallback: asks one developer tool for its version through the
// platform's process runner. It reports under the name AutomationAgent.

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "agents/agent_steps.hpp"
#include "platform/env.hpp"
#include "shell/app_handle.hpp"

namespace vh::agents::system_agent {

inline constexpr std::string_view kNoProcessRunner = "no process runner is available";

struct SystemAgent {
    static void update_ui(const shell::AppHandle& app, const std::string& goal,
                          const std::vector<planner::Step>& steps);
    // Runs "<tool> --version" with the plan commands' time limit; success "Environment setup
    // check completed: <version>.", failure "Pre-requisite missing: <detail>". A stop ends the
    // tool's process group at once and the run.
    static AgentOutcome run(const shell::AppHandle& app, const std::string& goal,
                            std::stop_token stop = {});
};

// The first of "python", "rust", "node", "flutter" in the lower-cased goal gives Python (under
// the name planner::python_program finds on the environment's PATH), rustc, node or flutter;
// otherwise git. Only these six names ever reach the command.
std::string_view version_tool(std::string_view lower_goal, const platform::Env* env);

}  // namespace vh::agents::system_agent
