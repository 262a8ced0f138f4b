#pragma once
// The developer agent: a count of the configured project's files and, for a goal about an
// error, the stored build fix. It holds the store from the start of its second step to its
// last update.

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "agents/agent_steps.hpp"
#include "database/db.hpp"
#include "shell/app_handle.hpp"

namespace vh::agents::developer_agent {

// The error the build-fix lookup always asks about, whatever the goal says.
inline constexpr std::string_view kBuildFixQuery = "error[E0382]";

struct DeveloperAgent {
    static void update_ui(const shell::AppHandle& app, const std::string& goal,
                          const std::vector<planner::Step>& steps);
    // No project folder counts 0 files. A poisoned store fails with its lock's text, step 2
    // staying "Running". A stop ends the run before its next step.
    static AgentOutcome run(const shell::AppHandle& app, const std::string& goal,
                            const database::SharedDatabase& db,
                            const std::optional<std::filesystem::path>& project_folder,
                            std::stop_token stop = {});
};

}  // namespace vh::agents::developer_agent
