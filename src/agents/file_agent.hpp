#pragma once
// The file agent: a look at the user's Downloads folder (the count of its top-level files); it
// moves nothing and says so. Its outcome is a success, unless it is stopped.

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "agents/agent_steps.hpp"
#include "shell/app_handle.hpp"

namespace vh::agents::file_agent {

// Ends the count's sentence: the file agent only looks, and the organizer is what sorts.
inline constexpr std::string_view kNothingMoved =
    "Nothing was moved; say \"organize my downloads\" to sort them.";

struct FileAgent {
    static void update_ui(const shell::AppHandle& app, const std::string& goal,
                          const std::vector<planner::Step>& steps);
    // `downloads` is <home>/Downloads, none without a home (then it counts as missing). With
    // "organize" or "downloads" in the goal: "Scanned Downloads folder containing <n> root
    // files. " and kNothingMoved.
    static AgentOutcome run(const shell::AppHandle& app, const std::string& goal,
                            const std::optional<std::filesystem::path>& downloads,
                            std::stop_token stop = {});
};

}  // namespace vh::agents::file_agent
