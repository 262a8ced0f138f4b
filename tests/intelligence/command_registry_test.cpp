#include "intelligence/command_registry.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/diag_capture.hpp"

namespace vh::intelligence {
namespace {

TEST(CommandRegistry, HoldsTheNineteenDefinitionsInOrder) {
    struct Expected {
        const char* intent;
        const char* phrase;
        std::size_t synonyms;
    };
    const Expected expected[] = {
        {"launch_app", "open chrome", 5},    {"launch_app", "open vs code", 5},
        {"launch_app", "open notepad", 2},   {"launch_app", "open explorer", 4},
        {"launch_app", "open terminal", 4},  {"launch_app", "open spotify", 3},
        {"launch_app", "open discord", 2},   {"launch_app", "open chatgpt", 3},
        {"close_app", "close chrome", 2},    {"close_app", "close vs code", 3},
        {"close_app", "close notepad", 1},   {"search_web", "search", 4},
        {"open_url", "open url", 4},         {"system_control", "lock", 4},
        {"system_control", "sleep", 4},      {"system_control", "volume up", 3},
        {"system_control", "volume down", 3}, {"system_control", "mute", 3},
        {"file_operation", "search file", 2},
    };
    const CommandRegistry registry;
    ASSERT_EQ(registry.commands().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const CommandDefinition& definition = registry.commands()[i];
        EXPECT_EQ(definition.intent, expected[i].intent) << i;
        EXPECT_EQ(definition.phrase, expected[i].phrase) << i;
        EXPECT_EQ(definition.synonyms.size(), expected[i].synonyms) << i;
    }
    EXPECT_EQ(registry.commands()[0].synonyms.back(), "chrome kholo");
    EXPECT_EQ(registry.commands()[13].synonyms.back(), "lock my pc");
}

TEST(CommandRegistry, VocabularyHoldsThirteenApplicationWordsInInsertionOrder) {
    const std::vector<std::string> words = {"chrome",  "vscode",   "vs code", "code",
                                            "notepad", "explorer", "terminal", "spotify",
                                            "discord", "chatgpt",  "files",   "file",
                                            "file explorer"};
    const CommandRegistry registry;
    ASSERT_EQ(registry.vocabulary().size(), words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(registry.vocabulary().entries()[i].first, words[i]);
        EXPECT_EQ(registry.vocabulary().entries()[i].second, "app");
    }
}

TEST(CommandRegistry, AddUserVocabularyLowerCasesAndReplacesTheKind) {
    CommandRegistry registry;
    registry.add_user_vocabulary("Chrome", "browser");
    EXPECT_EQ(registry.vocabulary().size(), 13u);
    ASSERT_NE(registry.vocabulary().find("chrome"), nullptr);
    EXPECT_EQ(*registry.vocabulary().find("chrome"), "browser");
    EXPECT_EQ(registry.vocabulary().find("Chrome"), nullptr);

    registry.add_user_vocabulary("GIMP", "app");
    EXPECT_EQ(registry.vocabulary().size(), 14u);
    EXPECT_EQ(registry.vocabulary().entries().back(),
              (Vocabulary::Entry{"gimp", "app"}));
}

TEST(CommandRegistry, OfTwoPluginDefinitionsWithTheSamePhraseTheLaterWins) {
    const std::vector<CommandDefinition> plugins = {
        {"first_plugin_intent", "water the plants", {}},
        {"second_plugin_intent", "water the plants", {}},
    };
    test::DiagCapture capture;
    const auto request = CommandRegistry().parse_intent("water the plants", plugins);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->action_type, action_bus::ActionType::PluginExecution);
    EXPECT_EQ(request->category, "plugin");
    EXPECT_EQ(request->action_id, "second_plugin_intent");
    EXPECT_EQ(request->args.at("confidence_score"), "0.90");
}

TEST(CommandRegistry, AnEmptyPluginListMatchesTheBuiltInsOnly) {
    test::DiagCapture capture;
    const auto request = CommandRegistry().parse_intent("close notepad", {});
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->action_id, "close_app");
    EXPECT_EQ(request->args.at("app_name"), "notepad");
    EXPECT_EQ(request->args.at("confidence_score"), "0.90");
}

}  // namespace
}  // namespace vh::intelligence
