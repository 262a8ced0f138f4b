#include "intelligence/keyword_rules.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>

#include "intelligence/normalise.hpp"
#include "text/phrases.hpp"

namespace vh::intelligence {

namespace {

using Words = std::initializer_list<std::string_view>;

bool contains_any(std::string_view n, Words phrases) {
    return text::contains_any(n,
                              std::span<const std::string_view>(phrases.begin(), phrases.size()));
}

bool contains_any_word(std::string_view n, Words words) {
    for (const std::string_view word : words) {
        if (contains_word(n, word)) return true;
    }
    return false;
}

bool starts_with_any(std::string_view n, Words prefixes) {
    for (const std::string_view prefix : prefixes) {
        if (n.starts_with(prefix)) return true;
    }
    return false;
}

// The rules from step 8 on fire on a substring alone. Unused phrase slots stay empty.
struct SubstringRule {
    int rule;
    std::array<std::string_view, 9> phrases;
    std::string_view intent;
    std::string_view action;
    double score;
};

const SubstringRule kSubstringRules[] = {
    {8,
     {"what is this error", "explain error", "solve error", "fix error", "why is this failing",
      "why is it failing", "why failing", "analyze this error", "analyze error"},
     "analyze_error", "analyze_error", 0.9},
    {9, {"continue my work", "continue work", "resume my work", "resume work"}, "continue_work",
     "continue_work", 0.95},
    {10,
     {"search codebase", "find in codebase", "where is this function",
      "show me where this function is used", "search symbols", "search symbol"},
     "search_codebase", "search_codebase", 0.9},
    {11,
     {"check system health", "how is the system", "check health", "system health",
      "system stats"},
     "system_health", "system_health", 0.9},
    {12, {"how did i fix", "recall build fix", "how did i resolve"}, "recall_build_fix",
     "recall_build_fix", 0.9},
    {13, {"explain code", "what does this code do", "explain this code"}, "explain_code",
     "explain_code", 0.85},
    {14,
     {"what is on my screen", "summarize my screen", "summarize screen", "what's on my screen"},
     "summarize_screen", "summarize_screen", 0.85},
    {15, {"screen", "ocr", "capture"}, "screen_query", "capture_ocr", 0.8},
    {16, {"flutter", "plan", "set up"}, "planner_goal", "execute_plan", 0.85},
    {17, {"summarize this page", "summarize page", "summarize this website"}, "summarize_page",
     "summarize_page", 0.9},
    {18, {"yesterday's article", "yesterday article", "reading yesterday"}, "yesterday_article",
     "yesterday_article", 0.9},
    {19, {"close duplicate", "clean duplicate", "remove duplicate tabs"}, "close_duplicate_tabs",
     "close_duplicate_tabs", 0.9},
    {20, {"search youtube", "youtube search"}, "search_youtube", "search_youtube", 0.9},
};

std::string_view volume_action(std::string_view n) {
    if (contains_any_word(n, {"up", "louder"})) return "volume_up";
    if (contains_word(n, "mute")) return "mute_volume";
    return "volume_down";
}

}  // namespace

std::optional<KeywordMatch> match_keyword_rule(std::string_view n) {
    const std::size_t words = word_count(n);
    const bool short_text = words < 6;
    const auto has = [n](std::string_view phrase) {
        return n.find(phrase) != std::string_view::npos;
    };

    if (starts_with_any(n, {"open ", "launch ", "start "}) || n.ends_with(" kholo") ||
        (has("open ") && short_text)) {
        return KeywordMatch{1, "launch_app", "launch_app", 0.8};
    }
    if (starts_with_any(n, {"close ", "exit ", "stop ", "kill "}) ||
        (has("close ") && short_text)) {
        return KeywordMatch{2, "close_app", "close_app", 0.8};
    }
    if (contains_any_word(n, {"volume", "louder", "quieter", "mute"})) {
        return KeywordMatch{3, "system_control", volume_action(n), 0.85};
    }
    if (contains_word(n, "lock")) return KeywordMatch{4, "system_control", "lock_system", 0.8};
    if (contains_any_word(n, {"sleep", "suspend"})) {
        return KeywordMatch{5, "system_control", "sleep_system", 0.8};
    }
    if (contains_any(n, {"search", "find file"})) {
        return KeywordMatch{6, "file_operation", "search_file", 0.8};
    }
    if (starts_with_any(n, {"go to ", "open page ", "open url ", "open website "}) ||
        (has("website") && short_text) || (has("go to") && short_text)) {
        return KeywordMatch{7, "open_url", "open_website", 0.8};
    }
    for (const SubstringRule& rule : kSubstringRules) {
        const bool fires = std::any_of(rule.phrases.begin(), rule.phrases.end(), [&](auto p) {
            return !p.empty() && n.find(p) != std::string_view::npos;
        });
        if (fires) {
            return KeywordMatch{rule.rule, rule.intent, rule.action, rule.score};
        }
    }
    if (has("switch to") && contains_any(n, {"mode", "personality", "voice"})) {
        return KeywordMatch{21, "switch_personality", "switch_personality", 0.9};
    }
    return std::nullopt;
}

}  // namespace vh::intelligence
