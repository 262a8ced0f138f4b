#pragma once
// The memory agent: a memory search for the goal's words, holding the store from the search to
// its last update.

#include <stop_token>
#include <string>
#include <vector>

#include "agents/agent_steps.hpp"
#include "database/db.hpp"
#include "shell/app_handle.hpp"

namespace vh::agents::memory_agent {

struct MemoryAgent {
    static void update_ui(const shell::AppHandle& app, const std::string& goal,
                          const std::vector<planner::Step>& steps);
    // A poisoned store fails with its lock's text, step 1 staying "Running". A stop ends the run
    // before its next step.
    static AgentOutcome run(const shell::AppHandle& app, const std::string& goal,
                            const database::SharedDatabase& db, std::stop_token stop = {});
};

// The goal without "memory", then without "search" (case as typed), trimmed.
std::string memory_query(std::string_view goal);

}  // namespace vh::agents::memory_agent
