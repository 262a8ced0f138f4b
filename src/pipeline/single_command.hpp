#pragma once
// Runs one command that is not a chain. The offline road first: the resolver turns the text
// into an action request, which is logged, timed, noted in the conversation context and run on
// the action bus through the command arbitrator. When nothing matches, fall-backs answer in
// turn: an agent goal for planning and developer words, a recall from the memory store, the
// language model, and fixed local sentences. Every road ends in a reply; nothing is spoken or
// sent to the pages here.
//
// The intent engine takes every text it cannot place for general conversation, so the agent
// fall-back alone would only ever see texts without words. A text taken for conversation that
// holds an agent keyword as a whole word is therefore a goal for the agents as well
// (agent_goal.hpp): they start on the typed words, and the reply is the agent fall-back's.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "action_bus/action_types.hpp"
#include "intelligence/command_registry.hpp"
#include "pipeline/command_result.hpp"
#include "resolved_command.hpp"
#include "shell/app_handle.hpp"

namespace vh::app_state {
struct AppState;
}

namespace vh::pipeline {

using SteadyTime = std::chrono::steady_clock::time_point;

inline constexpr std::string_view kAgentStartedReply =
    "Initializing Autonomous Agent for goal execution... Check the Goal Planner tab for "
    "progress.";
inline constexpr std::string_view kNotConfiguredReply =
    "Local Fallback: Groq API key is not configured. I couldn't resolve this query locally. Try "
    "speaking commands like 'open chrome', 'remember my favorite tool is Rust', or 'setup "
    "python'.";
inline constexpr std::string_view kUnknownFailureReply = "Unknown execution failure";

// A request the resolver found, ready to run.
struct MatchedIntent {
    action_bus::ActionRequest request;  // redirected when it asked for it
    double confidence = 1.0;
};

// What both command executors share up to the run: the plug-in commands (none with a poisoned
// plug-in lock), resolution, the confidence ("confidence_score" when it parses, else 1.0), the
// developer-console entry "Intent matched: ..." and the "intent_resolution" metric (both with
// the values from before the redirect), then the redirect of "_redirect_intent" = "open_url"
// to BrowserControl / browser / open_website, and a launch of a kind of tool ("browser") turned
// into a launch of its learned application (preferred_apps::launch_preferred_app). None when
// the text is not understood.
std::optional<MatchedIntent> match_offline_intent(
    const conversation_context::ResolvedCommand& command, app_state::AppState& state,
    const shell::AppHandle& app, SteadyTime start);

// The command definitions of the plug-ins, read under the manager's lock; none without a
// manager or with its lock poisoned.
std::vector<intelligence::CommandDefinition> plugin_commands(app_state::AppState& state);

// The developer-console warning "No offline intent matched (took {} ms). Checking fallbacks.".
void log_unmatched(const shell::AppHandle& app, SteadyTime start);

// The whole milliseconds since `start`.
std::uint64_t millis_since(SteadyTime start);

// The first memory found for the first word longer than 3 bytes that finds any, all searches
// under one store lock; none with a poisoned lock or when no search finds anything.
std::optional<std::string> recall_memory(std::string_view text, app_state::AppState& state);

// The language-model step: the stored key and model (never the environment's key), the prompt
// made only once a key is known, the "groq_api" metric on an answer. The reply is the answer
// (a success), the could-not-contact sentence with the quoted error, or the not-configured
// sentence (no key, or a poisoned store lock); latency from the step's start.
CommandResult ask_language_model(const std::function<std::string()>& make_prompt,
                                 app_state::AppState& state);

// The whole single-command road, arbitrated; a goal for the agents as described above.
CommandResult execute_single_command(const conversation_context::ResolvedCommand& command,
                                     app_state::AppState& state, const shell::AppHandle& app);

}  // namespace vh::pipeline
