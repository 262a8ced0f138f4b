#pragma once
// Goals for the agent swarm from the command pipeline: which texts name work for the agents, and
// starting the swarm on one without waiting for it.

#include <array>
#include <string>
#include <string_view>

#include "agents/agent_framework.hpp"
#include "shell/app_handle.hpp"

namespace vh::app_state {
struct AppState;
}

namespace vh::pipeline {

// Words that make a text an agent goal, in the order they are tried.
inline constexpr std::array<std::string_view, 13> kAgentKeywords = {
    "research", "organize", "downloads", "set up", "setup", "plan",     "python",
    "node",     "rust",     "docker",    "git",    agents::kDesktopShellKeyword, "flutter"};

// Whether a keyword occurs anywhere in the lower-cased text, also inside a longer word
// ("planning", "trust"). The test of a text nothing else understood.
bool has_agent_keyword(std::string_view text);

// Whether a keyword occurs as a whole word of the text, a keyword of two words as those words
// side by side ("set-up" counts as "set up"; "trust", "frustrated" and "digital" do not count).
// The test of a text the intent engine could only take for conversation: chat must not start
// the agents.
bool has_agent_word(std::string_view text);

// Starts the swarm on the goal as work of its own; nothing waits for it or reads its report.
void start_agent_goal(const shell::AppHandle& app, app_state::AppState& state, std::string goal);

}  // namespace vh::pipeline
