#include "pipeline/single_command.hpp"

#include <initializer_list>
#include <utility>
#include <vector>

#include "app_state.hpp"
#include "command_arbitrator.hpp"
#include "dev_log.hpp"
#include "intelligence/intent_engine.hpp"
#include "intelligence/learning_engine.hpp"
#include "intelligence/multimodal_context.hpp"
#include "intelligence/performance_tracker.hpp"
#include "intelligence/preferred_apps.hpp"
#include "pipeline/agent_goal.hpp"
#include "text/debug_quote.hpp"
#include "text/numbers.hpp"
#include "text/unicode.hpp"

namespace vh::pipeline {
namespace {

using action_bus::ActionRequest;

const intelligence::LocalActionResolver& resolver_of(const app_state::AppState& state) {
    if (state.services && state.services->resolver) return *state.services->resolver;
    return *state.intelligence_core;
}

double confidence_of(const ActionRequest& request) {
    const auto found = request.args.find("confidence_score");
    if (found == request.args.end()) return 1.0;
    return text::parse_real_strict(found->second).value_or(1.0);
}

void log_latency(app_state::AppState& state, std::string_view metric, std::uint64_t ms) {
    auto db = state.db->lock();
    if (!db) return;
    intelligence::performance_tracker::log_latency(**db, metric, static_cast<double>(ms));
}

std::optional<std::string> arg(const ActionRequest& request,
                               std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const auto found = request.args.find(name);
        if (found != request.args.end()) return found->second;
    }
    return std::nullopt;
}

void update_context(app_state::AppState& state, const ActionRequest& request) {
    auto context = state.conversation->lock();
    if (!context) return;
    (*context)->update_context(request.action_id, arg(request, {"app_name", "app"}),
                               arg(request, {"filename", "filepath", "file"}),
                               arg(request, {"url"}), request.action_id);
}

// Starts the agents on the typed words and answers that they started.
CommandResult agent_goal_started(const shell::AppHandle& app, app_state::AppState& state,
                                 std::string goal) {
    start_agent_goal(app, state, std::move(goal));
    return CommandResult{std::string(kAgentStartedReply), 1.0, 0, true};
}

}  // namespace

std::vector<intelligence::CommandDefinition> plugin_commands(app_state::AppState& state) {
    if (!state.plugin_manager) return {};
    auto manager = state.plugin_manager->lock();
    if (!manager) return {};
    return (*manager)->get_commands();
}

std::uint64_t millis_since(SteadyTime start) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

void log_unmatched(const shell::AppHandle& app, SteadyTime start) {
    dev_log::log_dev_event(app, "Intent", "warn",
                           "No offline intent matched (took " +
                               std::to_string(millis_since(start)) + " ms). Checking fallbacks.");
}

std::optional<MatchedIntent> match_offline_intent(
    const conversation_context::ResolvedCommand& command, app_state::AppState& state,
    const shell::AppHandle& app, SteadyTime start) {
    const std::vector<intelligence::CommandDefinition> plugins = plugin_commands(state);
    std::optional<ActionRequest> request =
        resolver_of(state).resolve_local_action(command, plugins);
    if (!request) return std::nullopt;

    MatchedIntent matched{std::move(*request), 1.0};
    matched.confidence = confidence_of(matched.request);
    const std::uint64_t took = millis_since(start);
    dev_log::log_dev_event(
        app, "Intent", "info",
        "Intent matched: type='" +
            std::string(action_bus::action_type_name(matched.request.action_type)) +
            "', action_id='" + matched.request.action_id +
            "', confidence=" + text::format_fixed2(matched.confidence) + " (took " +
            std::to_string(took) + " ms)");
    log_latency(state, "intent_resolution", took);

    auto& args = matched.request.args;
    if (const auto redirect = args.find("_redirect_intent");
        redirect != args.end() && redirect->second == "open_url") {
        args.erase(redirect);
        matched.request.action_type = action_bus::ActionType::BrowserControl;
        matched.request.category = "browser";
        matched.request.action_id = "open_website";
    }
    // "Open the browser" starts the browser the user uses; the context, the arbitration and the
    // usage record then all name that application.
    intelligence::preferred_apps::launch_preferred_app(matched.request, state.db);
    return matched;
}

std::optional<std::string> recall_memory(std::string_view text, app_state::AppState& state) {
    std::vector<std::string> words = text::split_white(text);
    std::erase_if(words, [](const std::string& word) { return word.size() <= 3; });
    if (words.empty()) return std::nullopt;
    auto db = state.db->lock();
    if (!db) return std::nullopt;
    for (const std::string& word : words) {
        auto found = (*db)->search_memories(word, 1);
        if (found && !found->empty()) return std::move(found->front());
    }
    return std::nullopt;
}

CommandResult ask_language_model(const std::function<std::string()>& make_prompt,
                                 app_state::AppState& state) {
    const SteadyTime start = std::chrono::steady_clock::now();
    const auto not_configured = [&start] {
        return CommandResult{std::string(kNotConfiguredReply), 1.0, millis_since(start), false};
    };
    intelligence::GroqSettings settings;
    {
        auto db = state.db->lock();
        if (!db) return not_configured();
        settings = intelligence::read_groq_settings(**db);
    }
    if (!settings.api_key || settings.api_key->empty() || !state.services ||
        !state.services->language_models) {
        return not_configured();
    }
    const std::string prompt = make_prompt();
    const auto model = state.services->language_models->create(settings);
    Result<std::string> answer = model ? model->query(prompt) : err("no language model");
    if (!answer) {
        return CommandResult{"Local Fallback: I could not contact online reasoning (" +
                                 text::debug_quote(answer.error()) +
                                 "). Please check your connection. Try running local commands "
                                 "like 'open chrome', 'remember X', or 'setup python'.",
                             1.0, millis_since(start), false};
    }
    log_latency(state, "groq_api", millis_since(start));
    return CommandResult{std::move(*answer), 1.0, millis_since(start), true};
}

CommandResult execute_single_command(const conversation_context::ResolvedCommand& command,
                                     app_state::AppState& state, const shell::AppHandle& app) {
    const SteadyTime start = std::chrono::steady_clock::now();
    if (auto matched = match_offline_intent(command, state, app, start)) {
        if (intelligence::is_general_conversation(matched->request)) {
            std::string typed = command.typed();
            if (has_agent_word(typed)) return agent_goal_started(app, state, std::move(typed));
        }
        update_context(state, matched->request);
        const SteadyTime run_start = std::chrono::steady_clock::now();
        const action_bus::ActionResponse response =
            ARBITRATOR().arbitrate_and_execute(matched->request, state, app);
        std::string reply;
        if (response.success) {
            intelligence::LearningEngine{state.db}.record_command_usage(matched->request.action_id,
                                                                        matched->request.args);
            reply = response.output;
        } else {
            reply = response.error.value_or(std::string(kUnknownFailureReply));
        }
        return CommandResult{std::move(reply), matched->confidence, millis_since(run_start),
                             response.success};
    }

    log_unmatched(app, start);
    // The agent, the memory recall and the model get the user's own words; the enriched prompt
    // carries the desktop context the references pointed at.
    const std::string text = command.typed();
    if (has_agent_keyword(text)) return agent_goal_started(app, state, text);
    if (auto memory = recall_memory(text, state)) {
        return CommandResult{"Local Memory: I recall this: " + *memory, 0.8, millis_since(start),
                             true};
    }
    return ask_language_model(
        [&text, &state] {
            return intelligence::MultimodalContextEngine::get_enriched_prompt(
                text, *state.services->snapshots, *state.services->screen_text);
        },
        state);
}

}  // namespace vh::pipeline
