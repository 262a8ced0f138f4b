#include "intelligence/keyword_rules.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace vh::intelligence {
namespace {

TEST(KeywordRules, TheFirstRuleThatFiresDecides) {
    struct Case {
        std::string n;
        int rule;
        std::string intent;
        std::string action;
        double score;
    };
    const Case cases[] = {
        {"open the quarterly report", 1, "launch_app", "launch_app", 0.8},
        {"notepad kholo", 1, "launch_app", "launch_app", 0.8},
        {"please open it now", 1, "launch_app", "launch_app", 0.8},
        {"please close that window", 2, "close_app", "close_app", 0.8},
        {"make it louder", 3, "system_control", "volume_up", 0.85},
        {"turn the volume way up", 3, "system_control", "volume_up", 0.85},
        {"volume please", 3, "system_control", "volume_down", 0.85},
        {"mute", 3, "system_control", "mute_volume", 0.85},
        {"lock it down", 4, "system_control", "lock_system", 0.8},
        {"time to sleep", 5, "system_control", "sleep_system", 0.8},
        {"suspend now", 5, "system_control", "sleep_system", 0.8},
        {"find file report", 6, "file_operation", "search_file", 0.8},
        {"go to the docs", 7, "open_url", "open_website", 0.8},
        {"summarize this website", 7, "open_url", "open_website", 0.8},
        {"why is this failing", 8, "analyze_error", "analyze_error", 0.9},
        {"resume my work", 9, "continue_work", "continue_work", 0.95},
        {"show me where this function is used", 10, "search_codebase", "search_codebase", 0.9},
        {"check system health", 11, "system_health", "system_health", 0.9},
        {"how did i resolve it", 12, "recall_build_fix", "recall_build_fix", 0.9},
        {"explain code", 13, "explain_code", "explain_code", 0.85},
        {"what's on my screen", 14, "summarize_screen", "summarize_screen", 0.85},
        {"take a screenshot", 15, "screen_query", "capture_ocr", 0.8},
        {"set up a flutter project", 16, "planner_goal", "execute_plan", 0.85},
        {"could you summarize this page for me right now", 17, "summarize_page",
         "summarize_page", 0.9},
        {"yesterday's article", 18, "yesterday_article", "yesterday_article", 0.9},
        {"clean duplicate tabs", 19, "close_duplicate_tabs", "close_duplicate_tabs", 0.9},
        {"switch to friendly mode", 21, "switch_personality", "switch_personality", 0.9},
    };
    for (const auto& c : cases) {
        const std::optional<KeywordMatch> match = match_keyword_rule(c.n);
        ASSERT_TRUE(match.has_value()) << c.n;
        EXPECT_EQ(match->rule, c.rule) << c.n;
        EXPECT_EQ(match->intent, c.intent) << c.n;
        EXPECT_EQ(match->action, c.action) << c.n;
        EXPECT_DOUBLE_EQ(match->score, c.score) << c.n;
    }
}

TEST(KeywordRules, TextsThatFireNoRule) {
    const char* texts[] = {
        "i would like you to close this please",  // 8 words, no close verb first
        "switch to chrome",
        "explain this error",  // "explain" holds no "plan"
        "unlock the door",     // power words count only as whole words
        "what time is it on the clock",
        "the sleepy cat",
        "hello there",
        "",
    };
    for (const char* text : texts) {
        EXPECT_EQ(match_keyword_rule(text), std::nullopt) << text;
    }
}

TEST(KeywordRules, VolumeChoiceUsesWholeWords) {
    // "up" inside "upset" does not raise the volume; "mute" inside "muted" is no mute word.
    EXPECT_EQ(match_keyword_rule("volume upset")->action, "volume_down");
    EXPECT_EQ(match_keyword_rule("volume muted")->action, "volume_down");
    EXPECT_EQ(match_keyword_rule("volume mute")->action, "mute_volume");
}

}  // namespace
}  // namespace vh::intelligence
