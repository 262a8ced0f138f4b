// Aliases taught in a sentence and preferred applications, through the learning engine.

#include "intelligence/learning_engine.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/store_fixture.hpp"
#include "support/diag_capture.hpp"

namespace vh::intelligence {
namespace {

using test::Rows;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A fresh shared store with an engine over it.
struct EngineStore {
    test::TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());
    LearningEngine engine{db};
    test::RawDb raw = store.raw();

    Rows patterns() {
        return raw.rows("SELECT pattern_type, key_name, val_name, frequency FROM learned_patterns");
    }
};

TEST(AliasParsing, SplitsAtTheFirstFittingSeparatorOnly) {
    struct Case {
        std::string text;
        std::optional<AliasDefinition> expected;
    };
    const std::vector<Case> cases = {
        {"brb = be right back", AliasDefinition{"brb", "be right back"}},
        {"  BRB = Be Right Back  ", AliasDefinition{"BRB", "Be Right Back"}},
        {"x = y is z", AliasDefinition{"x", "y is z"}},      // " = " wins over " is "
        {"abcde = five", AliasDefinition{"abcde", "five"}},  // 5 bytes
        {"éé = two", AliasDefinition{"éé", "two"}},          // 4 bytes
        {"what is the time", AliasDefinition{"what", "the time"}},
        {"a\tb = c", AliasDefinition{"a\tb", "c"}},  // only the space byte is refused
        {"a = b = c", std::nullopt},                 // three parts
        {"a is b is c", std::nullopt},
        {"gm IS good morning", std::nullopt},  // found lower-cased, not split as typed
        {"abcdef = six", std::nullopt},        // 6 bytes
        {"ééé = three", std::nullopt},         // 6 bytes in 3 characters
        {"a b = c", std::nullopt},
        {"It is", std::nullopt},
        {"hello world", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_alias(c.text);
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed) {
            EXPECT_EQ(*parsed, *c.expected);
        }
    }
}

TEST(LearnFromInput, AnswersPrintsAndStoresLowerCased) {
    struct Case {
        std::string text;
        std::optional<std::string> answer;
        Rows row;  // the stored pattern, empty when nothing is learned
    };
    const std::vector<Case> cases = {
        {"brb = be right back",
         "I have learned that 'brb' refers to 'be right back'.",
         {{"alias", "brb", "be right back", "1"}}},
        {"  BRB = Be Right Back  ",
         "I have learned that 'BRB' refers to 'Be Right Back'.",
         {{"alias", "brb", "be right back", "1"}}},
        {"x = y is z",
         "I have learned that 'x' refers to 'y is z'.",
         {{"alias", "x", "y is z", "1"}}},
        {"abcde = five",
         "I have learned that 'abcde' refers to 'five'.",
         {{"alias", "abcde", "five", "1"}}},
        {"ÉÉ = Two", "I have learned that 'ÉÉ' refers to 'Two'.", {{"alias", "éé", "two", "1"}}},
        {"what is the time",
         "I have learned that 'what' refers to 'the time'.",
         {{"alias", "what", "the time", "1"}}},
        {"a = b = c", std::nullopt, {}},
        {"gm IS good morning", std::nullopt, {}},
        {"abcdef = six", std::nullopt, {}},
        {"ééé = three", std::nullopt, {}},
        {"a b = c", std::nullopt, {}},
        {"It is", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EngineStore s;
        test::DiagCapture capture;
        EXPECT_EQ(s.engine.learn_from_input(c.text), c.answer);
        EXPECT_EQ(s.patterns(), c.row);
        if (c.answer) {
            const auto alias = parse_alias(c.text).value();
            EXPECT_THAT(capture.out_lines(),
                        ElementsAre("LearningEngine: Automatically learned alias shortcut: " +
                                    alias.shortcut + " -> " + alias.expansion));
        } else {
            EXPECT_THAT(capture.out_lines(), IsEmpty());
        }
    }
}

TEST(LearnFromInput, TeachingAShortcutAgainReinforcesTheSameRow) {
    EngineStore s;
    test::DiagCapture capture;
    ASSERT_TRUE(s.engine.learn_from_input("brb = be right back"));
    EXPECT_EQ(s.engine.learn_from_input("  BRB = Be Right Back  "),
              "I have learned that 'BRB' refers to 'Be Right Back'.");
    EXPECT_EQ(s.patterns(), (Rows{{"alias", "brb", "be right back", "2"}}));
    EXPECT_EQ(s.db->lock()->get().get_learned_patterns("alias")->front().confidence,
              std::min(2 * 0.15, 1.0));
    EXPECT_THAT(capture.out_lines(),
                ElementsAre("LearningEngine: Automatically learned alias shortcut: brb -> "
                            "be right back",
                            "LearningEngine: Automatically learned alias shortcut: BRB -> "
                            "Be Right Back"));
}

TEST(PreProcessAliases, WithoutAliasesTheTextComesBackByteForByte) {
    EngineStore s;
    EXPECT_EQ(s.engine.pre_process_aliases("  hello   world "), "  hello   world ");
    EXPECT_EQ(s.engine.pre_process_aliases("brb"), "brb");
}

TEST(PreProcessAliases, ReplacesShortcutWordsAndRejoinsTheText) {
    EngineStore s;
    ASSERT_TRUE(s.engine.learn_from_input("brb = be right back"));
    ASSERT_TRUE(s.engine.learn_from_input("u.s = united states"));
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"  hello   world ", "hello world"},
        {"brb!", "be right back!"},
        {"BRB, ok", "be right back, ok"},
        {"\"brb\"", "be right back"},
        {"'brb'?", "be right back?"},
        {"brb...", "be right back."},
        {"(brb)", "(brb)"},
        {"brb\tbrb", "be right back be right back"},
        {"brbs", "brbs"},
        {"u.s", "u.s"},  // a stored key holding a full stop never matches
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(s.engine.pre_process_aliases(c.text), c.expected);
    }
}

TEST(AppCategory, FirstMatchingSubstringInTableOrder) {
    struct Case {
        std::string name;
        std::optional<std::string_view> category;
    };
    const std::vector<Case> cases = {
        {"Chrome", "browser"},
        {"Microsoft Edge", "browser"},
        {"knowledge-base", "browser"},  // holds "edge"
        {"chrome-code", "browser"},     // a browser word before an editor word
        {"Brave", "browser"},
        {"FIREFOX.exe", "browser"},
        {"VSCode", "editor"},
        {"code", "editor"},
        {"notepad++", "editor"},
        {"Windows Terminal", "terminal"},
        {"cmd", "terminal"},
        {"PowerShell", "terminal"},
        {"spotify", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app_category(c.name), c.category);
    }
}

TEST(RecordCommandUsage, RecordsTheCategoryOfALaunchedApp) {
    struct Case {
        std::string name;
        std::optional<std::string> category;
        std::string stored;  // the name as the row keeps it
    };
    const std::vector<Case> cases = {
        {"Chrome", "browser", "chrome"},
        {"Microsoft Edge", "browser", "microsoft edge"},
        {"knowledge-base", "browser", "knowledge-base"},
        {"chrome-code", "browser", "chrome-code"},
        {"VSCode", "editor", "vscode"},
        {"code", "editor", "code"},
        {"notepad++", "editor", "notepad++"},
        {"Windows Terminal", "terminal", "windows terminal"},
        {"cmd", "terminal", "cmd"},
        {"PowerShell", "terminal", "powershell"},
        {"spotify", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineStore s;
        test::DiagCapture capture;
        s.engine.record_command_usage("launch_app", {{"app_name", c.name}});
        if (!c.category) {
            EXPECT_EQ(s.patterns(), Rows{});
            EXPECT_THAT(capture.out_lines(), IsEmpty());
            continue;
        }
        EXPECT_EQ(s.patterns(), (Rows{{"preferred_app", *c.category, c.stored, "1"}}));
        EXPECT_THAT(capture.out_lines(),
                    ElementsAre("LearningEngine: Recorded preferred application usage: " +
                                *c.category + " -> " + c.name));
    }
}

TEST(RecordCommandUsage, OtherIntentsAndMissingNamesRecordNothing) {
    EngineStore s;
    test::DiagCapture capture;
    s.engine.record_command_usage("close_app", {{"app_name", "Chrome"}});
    s.engine.record_command_usage("launch_app", {});
    s.engine.record_command_usage("launch_app", {{"name", "Chrome"}});
    s.engine.record_command_usage("Launch_app", {{"app_name", "Chrome"}});
    EXPECT_EQ(s.patterns(), Rows{});
    EXPECT_THAT(capture.out_lines(), IsEmpty());
}

TEST(RecordCommandUsage, ThePreferredAppIsReadBackByCategory) {
    EngineStore s;
    test::DiagCapture capture;
    s.engine.record_command_usage("launch_app", {{"app_name", "Microsoft Edge"}, {"x", "y"}});
    EXPECT_THAT(capture.out_lines(),
                ElementsAre("LearningEngine: Recorded preferred application usage: browser -> "
                            "Microsoft Edge"));
    auto store = s.db->lock();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->get().get_preferred_app(" Browser "), "microsoft edge");
    EXPECT_EQ(store->get().get_preferred_app("music"), std::nullopt);
}

TEST(RecordCommandUsage, OnlyACorrectionReplacesAPreferenceTaughtByACorrection) {
    struct Case {
        std::string label;
        std::optional<std::string> corrected;  // a launch correction naming it; none: no correction
        std::string launched;
        Rows row;
        std::string line;
    };
    const std::string kept =
        "LearningEngine: Kept preferred application learned from a correction: ";
    const std::string recorded = "LearningEngine: Recorded preferred application usage: ";
    const std::vector<Case> cases = {
        {"a launch replaces a launch", std::nullopt, "Chrome",
         {{"preferred_app", "browser", "chrome", "2"}}, recorded + "browser -> Chrome"},
        {"another browser keeps the corrected one", "Firefox", "Chrome",
         {{"preferred_app", "browser", "firefox", "1"}},
         kept + "browser -> firefox (launched Chrome)"},
        {"the corrected browser itself reinforces it", "Firefox", " FIREFOX ",
         {{"preferred_app", "browser", "firefox", "2"}}, recorded + "browser -> " + " FIREFOX "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EngineStore s;
        {
            auto store = s.db->lock();
            ASSERT_TRUE(store->get().record_learned_pattern("preferred_app", "browser",
                                                            c.corrected.value_or("firefox")));
            if (c.corrected) {
                ASSERT_TRUE(store->get().add_correction("Intent: 'launch_app'", *c.corrected,
                                                        "launch_app"));
            }
        }
        test::DiagCapture capture;
        s.engine.record_command_usage("launch_app", {{"app_name", c.launched}});
        EXPECT_EQ(s.patterns(), c.row);
        EXPECT_THAT(capture.out_lines(), ElementsAre(c.line));
    }
}

TEST(RecordCommandUsage, ACorrectedPreferenceGuardsOnlyItsOwnCategory) {
    EngineStore s;
    {
        auto store = s.db->lock();
        ASSERT_TRUE(store->get().record_learned_pattern("preferred_app", "editor", "code"));
        ASSERT_TRUE(store->get().add_correction("Intent: 'launch_app'", "code", "launch_app"));
    }
    test::DiagCapture capture;
    s.engine.record_command_usage("launch_app", {{"app_name", "Chrome"}});
    s.engine.record_command_usage("launch_app", {{"app_name", "notepad"}});
    EXPECT_THAT(s.patterns(), ::testing::UnorderedElementsAre(
                                  Rows::value_type{"preferred_app", "editor", "code", "1"},
                                  Rows::value_type{"preferred_app", "browser", "chrome", "1"}));
}

TEST(LearningEngineLock, APoisonedLockChangesNothingAndPrintsNothing) {
    EngineStore s;
    ASSERT_TRUE(s.engine.learn_from_input("brb = be right back"));
    s.db->poison_for_test();
    test::DiagCapture capture;

    EXPECT_EQ(s.engine.learn_from_input("gm = good morning"), std::nullopt);
    EXPECT_EQ(s.engine.pre_process_aliases("  brb  now "), "  brb  now ");
    s.engine.record_command_usage("launch_app", {{"app_name", "Chrome"}});

    EXPECT_THAT(capture.out_lines(), IsEmpty());
    EXPECT_EQ(s.patterns(), (Rows{{"alias", "brb", "be right back", "1"}}));
}

}  // namespace
}  // namespace vh::intelligence
