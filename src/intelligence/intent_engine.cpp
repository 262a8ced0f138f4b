#include "intelligence/intent_engine.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <optional>
#include <utility>
#include <vector>

#include "diag/diag.hpp"
#include "intelligence/edit_distance.hpp"
#include "intelligence/entity_extractor.hpp"
#include "intelligence/keyword_rules.hpp"
#include "intelligence/text_cut.hpp"
#include "resolved_command.hpp"
#include "text/debug_quote.hpp"
#include "text/numbers.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::intelligence {

using action_bus::ActionRequest;
using action_bus::ActionType;

namespace {

// ---- similarity -------------------------------------------------------------------------------

void decode(std::string_view text, std::vector<char32_t>& out) {
    out.clear();
    for (std::size_t pos = 0; pos < text.size();) out.push_back(text::next_code_point(text, pos));
}

// 1 - d / n, written once so that the bounds below are computed the same way.
double similarity_from_distance(std::size_t distance, std::size_t longest) {
    if (longest == 0) return 1.0;
    return 1.0 - static_cast<double>(distance) / static_cast<double>(longest);
}

// Reusable buffers of one fuzzy pass.
struct FuzzyScratch {
    std::vector<char32_t> candidate;
    EditDistance distance;
};

// The similarity of n and the candidate, or nothing when it cannot exceed `best`. The distance is
// at least the difference of the lengths, so the score is at most 1 - (max - min) / max; and only
// distances up to the largest one whose score still exceeds `best` need computing.
std::optional<double> similarity_above(const std::vector<char32_t>& n, std::string_view candidate,
                                       double best, FuzzyScratch& scratch) {
    decode(candidate, scratch.candidate);
    const std::size_t longest = std::max(n.size(), scratch.candidate.size());
    const std::size_t shortest = std::min(n.size(), scratch.candidate.size());
    std::size_t limit = longest - shortest;
    if (similarity_from_distance(limit, longest) <= best) return std::nullopt;
    while (limit < longest && similarity_from_distance(limit + 1, longest) > best) ++limit;
    const std::optional<std::size_t> distance = scratch.distance.within(n, scratch.candidate, limit);
    if (!distance) return std::nullopt;
    return similarity_from_distance(*distance, longest);
}

// ---- match state ------------------------------------------------------------------------------

// The built-in definitions followed by the plug-in definitions, read in place: matching only
// reads them, so the list behaves as copies would.
class WorkingList {
public:
    WorkingList(const std::vector<CommandDefinition>& built_in,
                std::span<const CommandDefinition> plugins)
        : built_in_(built_in), plugins_(plugins) {}

    std::size_t size() const { return built_in_.size() + plugins_.size(); }
    bool is_built_in(std::size_t i) const { return i < built_in_.size(); }
    const CommandDefinition& operator[](std::size_t i) const {
        return i < built_in_.size() ? built_in_[i] : plugins_[i - built_in_.size()];
    }

private:
    const std::vector<CommandDefinition>& built_in_;
    std::span<const CommandDefinition> plugins_;
};

struct MatchState {
    std::optional<std::string_view> intent;
    double score = 0.0;
    std::string_view matched_phrase;
    std::optional<std::size_t> winner;  // index in the working list
    std::optional<std::string_view> action_override;

    void take(const WorkingList& list, std::size_t index, std::string_view phrase, double s) {
        intent = list[index].intent;
        score = s;
        matched_phrase = phrase;
        winner = index;
    }
};

// Containment of a phrase in N means whole words: " " + N + " " holds " " + phrase + " ".
void registry_pass(std::string_view n, const WorkingList& list, MatchState& state) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const CommandDefinition& definition = list[i];
        if (contains_word(n, definition.phrase)) state.take(list, i, definition.phrase, 0.9);
        for (const std::string& synonym : definition.synonyms) {
            if (n == synonym) {
                state.take(list, i, synonym, 1.0);
                break;
            }
            if (contains_word(n, synonym)) {
                state.take(list, i, synonym, std::max(state.score, 0.95));
            }
        }
    }
}

bool holds_only_inside_longer_words(std::string_view n,
                                    std::initializer_list<std::string_view> words) {
    bool inside = false;
    for (const std::string_view word : words) {
        if (contains_word(n, word)) return false;
        inside = inside || n.find(word) != std::string_view::npos;
    }
    return inside;
}

// The lock and sleep definitions take no part in the fuzzy pass when their power word appears
// only inside longer words ("unlock", "clock"), so such texts never come near a power action.
bool skipped_by_fuzzy_pass(std::string_view n, const WorkingList& list, std::size_t i) {
    if (!list.is_built_in(i) || list[i].intent != "system_control") return false;
    if (list[i].phrase == "lock") return holds_only_inside_longer_words(n, {"lock"});
    if (list[i].phrase == "sleep") return holds_only_inside_longer_words(n, {"sleep", "suspend"});
    return false;
}

void fuzzy_pass(std::string_view n, const WorkingList& list, MatchState& state) {
    std::vector<char32_t> n_points;
    decode(n, n_points);
    FuzzyScratch scratch;
    const auto consider = [&](std::size_t i, std::string_view candidate) {
        if (auto s = similarity_above(n_points, candidate, state.score, scratch)) {
            if (*s > state.score) state.take(list, i, candidate, *s);
        }
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (skipped_by_fuzzy_pass(n, list, i)) continue;
        consider(i, list[i].phrase);
        for (const std::string& synonym : list[i].synonyms) consider(i, synonym);
    }
}

// ---- mapping ----------------------------------------------------------------------------------

struct Mapping {
    std::string_view intent;
    ActionType type;
    std::string_view category;
    std::string_view action;
};

// What a text the engine cannot place becomes: a question for the language model.
constexpr Mapping kGeneralConversation{"conversation", ActionType::GroqReasoning, "system",
                                       "query"};

constexpr std::array<Mapping, 22> kMappings = {{
    {"launch_app", ActionType::DesktopControl, "app", "launch_app"},
    {"close_app", ActionType::DesktopControl, "app", "close_app"},
    {"continue_work", ActionType::DesktopControl, "system", "continue_work"},
    {"system_health", ActionType::DesktopControl, "system", "system_health"},
    {"switch_personality", ActionType::DesktopControl, "system", "switch_personality"},
    {"open_url", ActionType::BrowserControl, "browser", "open_website"},
    {"search_web", ActionType::BrowserControl, "browser", "search_web"},
    {"summarize_page", ActionType::BrowserControl, "browser", "summarize_page"},
    {"yesterday_article", ActionType::BrowserControl, "browser", "yesterday_article"},
    {"close_duplicate_tabs", ActionType::BrowserControl, "browser", "close_duplicate_tabs"},
    {"search_youtube", ActionType::BrowserControl, "browser", "search_youtube"},
    {"browser_control", ActionType::BrowserControl, "browser", "browser_control"},
    {"file_operation", ActionType::MemoryAccess, "file", "search_file"},
    {"search_codebase", ActionType::MemoryAccess, "system", "search_codebase"},
    {"recall_build_fix", ActionType::MemoryAccess, "system", "recall_build_fix"},
    {"memory_query", ActionType::MemoryAccess, "system", "read_setting"},
    {"screen_query", ActionType::ScreenAnalysis, "system", "capture_ocr"},
    {"explain_code", ActionType::ScreenAnalysis, "system", "explain_code"},
    {"analyze_error", ActionType::ScreenAnalysis, "system", "analyze_error"},
    {"summarize_screen", ActionType::ScreenAnalysis, "system", "summarize_screen"},
    {"planner_goal", ActionType::PlannerExecution, "system", "execute_plan"},
    kGeneralConversation,
}};

std::string_view system_control_action(std::string_view n, const WorkingList& list,
                                       const MatchState& state) {
    if (state.action_override) return *state.action_override;
    if (state.winner && list.is_built_in(*state.winner)) {
        const std::string_view phrase = list[*state.winner].phrase;
        if (phrase == "volume up") return "volume_up";
        if (phrase == "volume down") return "volume_down";
        if (phrase == "mute") return "mute_volume";
    }
    if (contains_word(n, "sleep") || contains_word(n, "suspend")) return "sleep_system";
    return "lock_system";
}

std::optional<ActionRequest> map_intent(std::string_view n, const WorkingList& list,
                                        std::span<const CommandDefinition> plugins,
                                        const MatchState& state) {
    const std::string_view intent = *state.intent;
    ActionRequest request;
    if (intent == "system_control") {
        const std::string_view action = system_control_action(n, list, state);
        const bool device =
            action == "volume_up" || action == "volume_down" || action == "mute_volume";
        request.action_type = ActionType::DesktopControl;
        request.category = device ? "device" : "system";
        request.action_id = action;
        return request;
    }
    for (const Mapping& mapping : kMappings) {
        if (mapping.intent == intent) {
            request.action_type = mapping.type;
            request.category = mapping.category;
            request.action_id = mapping.action;
            return request;
        }
    }
    const bool plugin_intent = std::any_of(plugins.begin(), plugins.end(),
                                           [&](const auto& d) { return d.intent == intent; });
    if (!plugin_intent) return std::nullopt;
    request.action_type = ActionType::PluginExecution;
    request.category = "plugin";
    request.action_id = intent;
    return request;
}

// ---- early decisions --------------------------------------------------------------------------

constexpr std::array<std::string_view, 6> kResumePhrases = {
    "go on", "resume", "continue", "carry on", "go ahead", "what were you saying"};

// The received text from where the index map puts the end of N's first `prefix_bytes` bytes.
std::string_view received_after(std::string_view received, const NormalisedText& normalised,
                                std::size_t prefix_bytes) {
    std::size_t cut = normalised.source[prefix_bytes - 1];
    if (cut < received.size()) text::next_code_point(received, cut);
    return received.substr(std::min(cut, received.size()));
}

ActionRequest memory_request(std::string_view action, std::string_view key, std::string value) {
    ActionRequest request;
    request.action_type = ActionType::MemoryAccess;
    request.category = "memory";
    request.action_id = action;
    request.args[std::string(key)] = std::move(value);
    request.args["confidence_score"] = "1.00";
    return request;
}

// The rest of a "remember" command as typed: without a leading ":" and without "that" used as
// a conjunction ("remember that I prefer tea" keeps "I prefer tea").
std::string memory_content(std::string content) {
    content = text::trim(content);
    if (content.starts_with(":")) content = text::trim(content.substr(1));
    const std::string lower = text::to_lower(content);
    if (lower == "that") return {};
    if (lower.starts_with("that ")) content = text::trim(content.substr(5));
    return content;
}

std::optional<ActionRequest> early_decision(std::string_view received,
                                            const NormalisedText& normalised,
                                            const std::vector<std::string>& values,
                                            const std::vector<std::string>& typed_words) {
    const std::string_view n = normalised.text;
    if (std::find(kResumePhrases.begin(), kResumePhrases.end(), n) != kResumePhrases.end()) {
        ActionRequest request;
        request.action_type = ActionType::DesktopControl;
        request.category = "system";
        request.action_id = "resume_speech";
        request.args["confidence_score"] = "1.00";
        return request;
    }
    if (n == "remember") return memory_request("store_memory", "content", "");
    if (n.starts_with(kRememberPrefix) || n.starts_with("remember:")) {
        // What is remembered is the user's own words, never a reference's value.
        const std::string content = conversation_context::render_placeholders(
            received_after(received, normalised, kRememberPrefix.size()), typed_words);
        return memory_request("store_memory", "content", memory_content(content));
    }
    for (const std::string_view prefix : {"who is ", "what is ", "where is "}) {
        if (!n.starts_with(prefix)) continue;
        std::string query = text::trim(received_after(received, normalised, prefix.size()));
        while (!query.empty() && query.back() == '?') query.pop_back();
        return memory_request("query_memory", "query",
                              conversation_context::render_placeholders(query, values));
    }
    return std::nullopt;
}

}  // namespace

bool is_general_conversation(const ActionRequest& request) {
    return request.action_type == kGeneralConversation.type &&
           request.category == kGeneralConversation.category &&
           request.action_id == kGeneralConversation.action;
}

double fuzzy_match(std::string_view a, std::string_view b) {
    std::vector<char32_t> a_points;
    std::vector<char32_t> b_points;
    decode(a, a_points);
    decode(b, b_points);
    const std::size_t longest = std::max(a_points.size(), b_points.size());
    return similarity_from_distance(*EditDistance().within(a_points, b_points, longest), longest);
}

std::optional<ActionRequest> CommandRegistry::parse_intent(
    std::string_view text, std::span<const CommandDefinition> plugin_defs,
    const std::vector<std::string>& values, const std::vector<std::string>& typed_words) const {
    const NormalisedText normalised = normalise(text);
    const std::string_view n = normalised.text;
    if (n.empty()) return std::nullopt;
    const ArgumentSource source(text, normalised, values, typed_words);
    if (auto early = early_decision(text, normalised, values, source.typed_words())) return early;
    diag::out("IntentEngine: Parsing text = '" + std::string(n) + "'");

    const WorkingList list(commands_, plugin_defs);
    MatchState state;
    registry_pass(n, list, state);
    if (state.score < 0.8 && list.size() > 0) fuzzy_pass(n, list, state);
    if (state.score < 0.7) {
        if (const auto rule = match_keyword_rule(n)) {
            state.intent = rule->intent;
            state.action_override = rule->action;
            state.score = rule->score;
        }
    }
    diag::out("IntentEngine: Matched Intent = " + text::debug_option(state.intent) +
              ", Score = " + text::format_fixed2(state.score));
    if (state.score < 0.6) {
        diag::out("IntentEngine: Confidence too low. Falling back to general conversation.");
        state.intent = kGeneralConversation.intent;
        state.action_override = kGeneralConversation.action;
        state.score = 0.7;
    }
    if (!state.intent) return std::nullopt;

    std::optional<ActionRequest> request = map_intent(n, list, plugin_defs, state);
    if (!request) return std::nullopt;

    Arguments& args = request->args;
    args = EntityExtractor::extract_entities(source, *state.intent, vocabulary_, home_folder_);
    args["confidence_score"] = text::format_fixed2(state.score);
    if (!state.matched_phrase.empty()) {
        Cut remainder(n);
        remainder.remove(state.matched_phrase).trim();
        static constexpr std::array<const char*, 5> kValueKeys = {"query", "goal", "app_name",
                                                                  "url", "filename"};
        const bool has_value = std::any_of(kValueKeys.begin(), kValueKeys.end(),
                                           [&](const char* key) { return args.contains(key); });
        if (!remainder.empty() && !has_value) {
            const std::string value = source.render(remainder);
            args["suffix"] = value;
            args["target"] = value;
            args["path"] = value;
        }
    }
    return request;
}

}  // namespace vh::intelligence
