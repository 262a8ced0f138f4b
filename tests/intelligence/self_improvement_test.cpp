#include "intelligence/self_improvement.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/store_fixture.hpp"
#include "support/diag_capture.hpp"

namespace vh::intelligence {
namespace {

using test::Rows;

struct Corrections {
    test::DiagCapture capture;
    test::TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());
    ProgramSelfImprovementEngine engine{db};
    conversation_context::ConversationContext context;

    Rows corrections() {
        return store.raw().rows(
            "SELECT incorrect_input, corrected_input, associated_intent FROM corrections");
    }
    Rows patterns() {
        return store.raw().rows("SELECT pattern_type, key_name, val_name FROM learned_patterns");
    }
};

TEST(SelfImprovement, CorrectionsAreStoredAndRewritten) {
    struct Case {
        std::optional<std::string> action;
        std::string text;
        std::optional<Correction> result;
        std::string corrected;  // in the row and the console line
        Rows patterns;
    };
    const auto apology = [](const std::string& corrected) {
        return "Apologies, let me do that with '" + corrected + "' instead.";
    };
    const Case cases[] = {
        {"launch_app", "No, use Firefox", Correction{"open Firefox", apology("Firefox")},
         "Firefox", Rows{{"preferred_app", "browser", "firefox"}}},
        {"launch_app", "  Actually use Visual Studio Code ",
         Correction{"open Visual Studio Code", apology("Visual Studio Code")},
         "Visual Studio Code", Rows{{"preferred_app", "editor", "visual studio code"}}},
        {"launch_app", "NO, I MEANT notepad", Correction{"open notepad", apology("notepad")},
         "notepad", Rows{{"preferred_app", "editor", "notepad"}}},
        {"open_website", "actually open news site",
         Correction{"open website news site", apology("news site")}, "news site", Rows{}},
        {"open_app", "no, open gedit", Correction{"open gedit", apology("gedit")}, "gedit",
         Rows{}},
        {"search_web", "no, i meant cheap flights",
         Correction{"search for cheap flights", apology("cheap flights")}, "cheap flights",
         Rows{}},
        {"search_youtube", "no, i meant cheap flights",
         Correction{"search for cheap flights", apology("cheap flights")}, "cheap flights",
         Rows{}},
        {"play_music", "that was wrong, play music",
         Correction{"play music", apology("play music")}, "play music", Rows{}},
        {"launch_app", "no, use  chrome", Correction{"open  chrome", apology(" chrome")},
         " chrome", Rows{{"preferred_app", "browser", "chrome"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Corrections s;
        s.context.last_action = c.action;
        s.context.last_app = "chrome";
        const auto result = s.engine.detect_and_handle_correction(c.text, s.context);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->command, c.result->command);
        EXPECT_EQ(result->note, c.result->note);
        EXPECT_EQ(s.capture.out_lines(),
                  std::vector<std::string>{"SelfImprovementEngine: Detected correction input: '" +
                                           c.corrected + "'"});
        const std::string description =
            "Intent: '" + *c.action + R"(', App: 'Some("chrome")', File: 'None', URL: 'None')";
        EXPECT_EQ(s.corrections(), (Rows{{description, c.corrected, *c.action}}));
        EXPECT_EQ(s.patterns(), c.patterns);
    }
}

TEST(SelfImprovement, TheDescriptionQuotesARememberedFile) {
    Corrections s;
    s.context.last_action = "launch_app";
    s.context.last_file = "a\"b.txt";
    const auto result = s.engine.detect_and_handle_correction("no, i said x", s.context);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->command, "open x");
    EXPECT_EQ(s.corrections(),
              (Rows{{R"(Intent: 'launch_app', App: 'None', File: 'Some("a\"b.txt")', URL: 'None')",
                     "x", "launch_app"}}));
}

TEST(SelfImprovement, NothingIsStoredWithoutACorrectionAPreviousCommandOrASoundStore) {
    struct Case {
        const char* name;
        std::optional<std::string> action;
        std::string text;
        bool poisoned;
        bool line;
    };
    const Case cases[] = {
        {"no blank after the comma", "launch_app", "No,use chrome", false, false},
        {"not an opening", "launch_app", "nope, chrome", false, false},
        {"no previous command", std::nullopt, "no, use chrome", false, true},
        {"a poisoned store", "launch_app", "no, use chrome", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Corrections s;
        s.context.last_action = c.action;
        s.context.last_app = "chrome";
        if (c.poisoned) s.db->poison_for_test();
        EXPECT_EQ(s.engine.detect_and_handle_correction(c.text, s.context), std::nullopt);
        EXPECT_EQ(s.capture.out_lines().size(), c.line ? 1U : 0U);
        EXPECT_TRUE(s.corrections().empty());
        EXPECT_TRUE(s.patterns().empty());
    }
}

TEST(SelfImprovement, OutcomesAreCountedAndAPoisonedStoreIsIgnored) {
    Corrections s;
    s.engine.log_command_outcome("open notes", true);
    s.engine.log_command_outcome("open notes", false);
    EXPECT_EQ(s.store.raw().rows(
                  "SELECT command_name, success_count, fail_count FROM self_improvement_stats"),
              (Rows{{"open notes", "1", "1"}}));
    s.db->poison_for_test();
    s.engine.log_command_outcome("open notes", true);
    EXPECT_EQ(s.store.raw().scalar("SELECT success_count FROM self_improvement_stats"), "1");
}

}  // namespace
}  // namespace vh::intelligence
