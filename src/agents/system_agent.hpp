#pragma once
// The system check, the swarm's fallback: asks one developer tool for its version through the
// platform's command shell. It reports under the name AutomationAgent.

#include <string>
#include <string_view>
#include <vector>

#include "agents/agent_steps.hpp"
#include "platform/env.hpp"
#include "shell/app_handle.hpp"

namespace vh::agents::system_agent {

struct SystemAgent {
    static void update_ui(const shell::AppHandle& app, const std::string& goal,
                          const std::vector<planner::Step>& steps);
    // Runs "<tool> --version" with the plan commands' time limit; success "Environment setup
    // check completed: <version>.", failure "Pre-requisite missing: <detail>".
    static AgentOutcome run(const shell::AppHandle& app, const std::string& goal);
};

// The first of "python", "rust", "node", "flutter" in the lower-cased goal gives Python (under
// the name planner::python_program finds on the environment's PATH), rustc, node or flutter;
// otherwise git. Only these six names ever reach the command.
std::string_view version_tool(std::string_view lower_goal, const platform::Env* env);

}  // namespace vh::agents::system_agent
