#include "intelligence/correction_rules.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vh::intelligence::correction_rules {
namespace {

TEST(CorrectionRules, OpeningsMatchInAnyCaseAndMeasureTheTextItself) {
    struct Case {
        std::string text;
        std::optional<std::size_t> length;
    };
    const Case cases[] = {
        {"No, use Firefox", 8},
        {"NO, I MEANT notepad", 12},
        {"actually open news site", 14},
        {"Actually use x", 13},
        {"that was wrong, play music", 16},
        {"no, i said x", 11},
        {"no, open gedit", 9},
        {"no, use ", 8},
        {"No,use chrome", std::nullopt},
        {"nope, chrome", std::nullopt},
        {"no, use", std::nullopt},
        {"open chrome", std::nullopt},
        {"", std::nullopt},
        // Code points whose lower case has another length (the Kelvin sign becomes "k", a
        // capital I with dot above "i" and a combining dot) spell no opening.
        {"\u212Aactually use x", std::nullopt},
        {"no, \u0130 meant x", std::nullopt},
        {"\u00C9no, use x", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(match_correction_prefix(c.text), c.length);
    }
}

TEST(CorrectionRules, CategoriesAndRewrites) {
    EXPECT_EQ(preferred_app_category("Firefox"), "browser");
    EXPECT_EQ(preferred_app_category("MS EDGE"), "browser");
    EXPECT_EQ(preferred_app_category("Visual Studio Code"), "editor");
    EXPECT_EQ(preferred_app_category("notepad"), "editor");
    EXPECT_EQ(preferred_app_category("chrome code"), "browser");  // browsers are tested first
    EXPECT_EQ(preferred_app_category("gedit"), "generic");

    struct Case {
        const char* action;
        const char* rewritten;
    };
    const Case cases[] = {
        {"launch_app", "open x y"},        {"open_app", "open x y"},
        {"open_url", "open website x y"},  {"open_website", "open website x y"},
        {"search_web", "search for x y"},  {"search_youtube", "search for x y"},
        {"play_music", "x y"},             {"Launch_app", "x y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rewrite_correction(c.action, "x y"), c.rewritten) << c.action;
    }
}

TEST(CorrectionRules, DescriptionQuotesTheRememberedValues) {
    conversation_context::ConversationContext context;
    context.last_action = "launch_app";
    context.last_app = "chrome";
    EXPECT_EQ(describe_incorrect_input(context),
              R"(Intent: 'launch_app', App: 'Some("chrome")', File: 'None', URL: 'None')");
    context.last_app.reset();
    context.last_file = "a\"b.txt";
    context.last_url = "x\ny";
    EXPECT_EQ(describe_incorrect_input(context),
              R"(Intent: 'launch_app', App: 'None', File: 'Some("a\"b.txt")', URL: 'Some("x\ny")')");
}

}  // namespace
}  // namespace vh::intelligence::correction_rules
