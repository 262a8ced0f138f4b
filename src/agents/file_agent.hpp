#pragma once
// The file agent: a look at the user's Downloads folder (the count of its top-level files); it
// moves nothing. Its outcome is always a success.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "agents/agent_steps.hpp"
#include "shell/app_handle.hpp"

namespace vh::agents::file_agent {

struct FileAgent {
    static void update_ui(const shell::AppHandle& app, const std::string& goal,
                          const std::vector<planner::Step>& steps);
    // `downloads` is <home>/Downloads, none without a home (then it counts as missing).
    static AgentOutcome run(const shell::AppHandle& app, const std::string& goal,
                            const std::optional<std::filesystem::path>& downloads);
};

}  // namespace vh::agents::file_agent
