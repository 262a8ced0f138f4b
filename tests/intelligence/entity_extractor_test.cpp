#include "intelligence/entity_extractor.hpp"

#include <string>

#include <gtest/gtest.h>

namespace vh::intelligence {
namespace {

struct Case {
    std::string intent;
    std::string n;
    Arguments expected;
};

void expect_cases(const std::vector<Case>& cases) {
    const CommandRegistry registry;
    for (const auto& c : cases) {
        EXPECT_EQ(EntityExtractor::extract_entities(c.n, c.intent, registry.vocabulary()),
                  c.expected)
            << c.intent << ": " << c.n;
    }
}

TEST(EntityExtractor, LaunchAndClose) {
    expect_cases({
        {"launch_app", "open google chrome", {{"app_name", "chrome"}}},
        {"launch_app", "open visual studio code", {{"app_name", "code"}}},
        {"launch_app", "open the notepad application", {{"app_name", "notepad"}}},
        {"launch_app", "open reddit web page", {{"app_name", "reddit web"}}},
        {"launch_app", "open reddit web web", {{"app_name", "reddit"}}},
        {"launch_app", "start spotify app", {{"app_name", "spotify"}}},
        {"launch_app", "chrome please", {{"app_name", "chrome"}}},
        {"launch_app", "discord kholo", {{"app_name", "discord"}}},
        {"launch_app", "hello there", {}},
        {"launch_app", "open youtube in chrome",
         {{"url", "youtube"}, {"_redirect_intent", "open_url"}}},
        {"launch_app", "open reddit site in the browser",
         {{"url", "reddit"}, {"_redirect_intent", "open_url"}}},
        {"launch_app", "open in chrome", {{"url", "open"}, {"_redirect_intent", "open_url"}}},
        {"close_app", "close the chrome window", {{"app_name", "chrome"}}},
        {"close_app", "kill spotify", {{"app_name", "spotify"}}},
        {"close_app", "please close chrome", {}},
    });
}

TEST(EntityExtractor, AddressesSearchesAndFiles) {
    expect_cases({
        {"open_url", "go to news", {{"url", "news"}}},
        {"open_url", "open website", {{"url", "open"}}},
        {"open_url", "open page", {{"url", "open"}}},
        {"open_url", "reddit dot com site", {{"url", "reddit dot com"}}},
        {"open_url", "go to", {{"url", "go to"}}},
        {"search_web", "search for cats on youtube", {{"query", "cats"}}},
        {"search_web", "search dogs on google", {{"query", "dogs"}}},
        {"search_web", "lookup cats", {}},
        {"search_web", "search for", {{"query", "for"}}},  // through the prefix "search "
        {"search_youtube", "search youtube for lofi beats", {{"query", "lofi beats"}}},
        {"search_youtube", "search youtube jazz", {{"query", "jazz"}}},
        {"search_youtube", "play jazz on youtube", {{"query", "play jazz on youtube"}}},
        {"search_youtube", "play jazz", {}},
        {"file_operation", "find file budget", {{"filename", "budget"}}},
        {"file_operation", "search file", {{"filename", "file"}}},
        {"file_operation", "locate it", {}},
    });
}

TEST(EntityExtractor, GoalsQueriesPersonalityAndPrompt) {
    expect_cases({
        {"planner_goal", "set up a flutter app", {{"goal", "a flutter app"}}},
        {"planner_goal", "plan my week", {{"goal", "my week"}}},
        {"planner_goal", "make a plan", {}},
        {"search_codebase", "find in codebase load config", {{"query", "load config"}}},
        {"search_codebase", "show me where parse args is used", {{"query", "parse args"}}},
        {"search_codebase", "where is main", {{"query", "main"}}},
        {"search_codebase", "search codebase", {{"query", ""}}},
        {"recall_build_fix", "how did i fix the linker error", {{"query", "the linker error"}}},
        {"recall_build_fix", "recall build fix", {{"query", ""}}},
        {"switch_personality", "switch to friendly mode", {{"personality", "friendly"}}},
        {"switch_personality", "switch to my usual voice", {{"personality", "assistant"}}},
        {"switch_personality", "be friendly and professional",
         {{"personality", "professional"}}},
        {"switch_personality", "be my companion", {{"personality", "companion"}}},
        {"conversation", "hello there", {{"prompt", "hello there"}}},
        {"play_music", "play music", {}},
    });
}

TEST(EntityExtractor, CleanAppName) {
    const CommandRegistry registry;
    struct NameCase {
        std::string text;
        std::string expected;
    };
    const NameCase cases[] = {
        {"chromebook", "chrome"},
        {"The Notepad Application", "notepad"},
        {"my files", "files"},
        {"file explorer", "file"},  // a whole word of the text comes first
        {"chrome.exe", "chrome"},
        {"gimp", "gimp"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clean_app_name(c.text, registry.vocabulary()), c.expected) << c.text;
    }
    EXPECT_EQ(clean_app_name("  The Chromebook window ", Vocabulary{}), "chromebook");

    const std::string either = clean_app_name("spotifydiscord", registry.vocabulary());
    EXPECT_TRUE(either == "spotify" || either == "discord") << either;
    // Only words of the kind "app" count.
    EXPECT_EQ(clean_app_name("chromebook", Vocabulary{{"chrome", "browser"}}), "chromebook");
}

}  // namespace
}  // namespace vh::intelligence
