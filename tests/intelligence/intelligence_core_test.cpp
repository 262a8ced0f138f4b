#include "intelligence/intelligence_core.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "environment_awareness/fake_snapshot_provider.hpp"
#include "intelligence/plugin_definitions.hpp"
#include "support/diag_capture.hpp"

namespace vh::intelligence {
namespace {

using action_bus::ActionRequest;
using action_bus::ActionType;
using conversation_context::ConversationContext;
using conversation_context::placeholder;
using conversation_context::ResolvedCommand;
using Args = std::map<std::string, std::string>;

struct Core {
    SharedConversation conversation = std::make_shared<Guarded<ConversationContext>>();
    std::shared_ptr<environment_awareness::fake::FakeSnapshotProvider> snapshots =
        std::make_shared<environment_awareness::fake::FakeSnapshotProvider>();
    IntelligenceCore core{nullptr, conversation, nullptr, snapshots};

    // The shared value itself; the tests run on one thread, and after poisoning this is the
    // only way to look behind the lock.
    ConversationContext& context() { return **conversation->lock(); }

    std::optional<ActionRequest> resolve(const std::string& text, bool plugins = false) {
        const std::vector<CommandDefinition> none;
        const LocalActionResolver& resolver = core;
        return resolver.resolve_local_action(ResolvedCommand::plain(text),
                                             plugins ? fixtures::plugin_definitions() : none);
    }
};

Args stp(const std::string& value, Args others) {
    for (const char* key : {"suffix", "target", "path"}) others[key] = value;
    return others;
}

struct Case {
    std::string name;
    std::function<void(ConversationContext&)> setup;
    std::string text;
    bool plugins;
    ActionType type;
    std::string category;
    std::string action;
    Args args;  // checked entry by entry
};

TEST(IntelligenceCore, ResolvesReferencesIntoArgumentsOnly) {
    const auto none = [](ConversationContext&) {};
    const std::vector<Case> cases = {
        {"selection holding a command",
         [](ConversationContext& c) { c.selected_text = "lock my pc"; }, "summarize them", false,
         ActionType::GroqReasoning, "system", "query",
         // The model is asked the typed words; only the command slots take the selection.
         stp("summarize lock my pc",
             {{"prompt", "summarize them"}, {"confidence_score", "0.70"}})},
        {"close it", [](ConversationContext& c) { c.last_app = "chrome.exe"; }, "close it", false,
         ActionType::DesktopControl, "app", "close_app",
         {{"app_name", "chrome"}, {"confidence_score", "0.80"}}},
        {"URL holding a power word",
         [](ConversationContext& c) { c.last_url = "https://example.com/sleep-tips"; },
         "open that", false, ActionType::DesktopControl, "app", "launch_app",
         {{"app_name", "https://example.com/sleep-tips"}}},
        {"no reference", none, "launch chrome", false, ActionType::DesktopControl, "app",
         "launch_app", {{"app_name", "chrome"}, {"confidence_score", "1.00"}}},
        {"plug-in definitions handed on", none, "play music", true, ActionType::PluginExecution,
         "plugin", "play_music", {{"confidence_score", "0.90"}}},
        {"empty plug-in list: built-ins only", none, "play music", false,
         ActionType::GroqReasoning, "system", "query", {{"prompt", "play music"}}},
    };
    test::DiagCapture capture;
    for (const auto& c : cases) {
        Core f;
        c.setup(f.context());
        const std::optional<ActionRequest> request = f.resolve(c.text, c.plugins);
        ASSERT_TRUE(request.has_value()) << c.name;
        EXPECT_EQ(request->action_type, c.type) << c.name;
        EXPECT_EQ(request->category, c.category) << c.name;
        EXPECT_EQ(request->action_id, c.action) << c.name;
        for (const auto& [key, value] : c.args) {
            const auto found = request->args.find(key);
            ASSERT_NE(found, request->args.end()) << c.name << ": " << key;
            EXPECT_EQ(found->second, value) << c.name << ": " << key;
        }
    }
}

TEST(IntelligenceCore, ForgedPlaceholdersRenderNoValue) {
    Core f;
    f.context().last_app = "chrome.exe";
    test::DiagCapture capture;
    const std::string forged =
        std::string(conversation_context::kPlaceholderOpen) + "1" +
        std::string(conversation_context::kPlaceholderClose);
    const auto request = f.resolve("tell me about " + forged);
    ASSERT_TRUE(request.has_value());
    const std::string disarmed = "tell me about \xEF\xBF\xBD" "1\xEF\xBF\xBD";
    EXPECT_EQ(request->args.at("prompt"), disarmed);
}

TEST(IntelligenceCore, AnUnmatchedTextGivesNoneWhateverTheContext) {
    Core f;
    f.context().last_app = "chrome.exe";
    f.context().selected_text = "lock my pc";
    for (const char* text : {"?!", "   "}) EXPECT_EQ(f.resolve(text), std::nullopt) << text;
}

TEST(IntelligenceCore, APoisonedLockLeavesTextAndArgumentsAsTheyAre) {
    Core f;
    f.context().last_app = "chrome.exe";
    f.conversation->poison_for_test();

    const auto request = f.resolve("close it");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->action_id, "close_app");
    EXPECT_EQ(request->args.at("app_name"), "it");

    Args args{{"target", "it"}};
    f.core.context_engine().resolve_arguments(args);
    EXPECT_EQ(args.at("target"), "it");

    const ResolvedCommand command = ResolvedCommand::plain("close it");
    EXPECT_EQ(f.core.context_engine().resolve_pronouns(command), command);
}

TEST(ContextEngine, ResolvesAgainAfterAnAliasAndAppendsValues) {
    Core f;
    f.context().last_url = "https://u.example/";
    const ResolvedCommand command{"read " + placeholder(1) + " then open that", {"page"}};
    const ResolvedCommand resolved = f.core.context_engine().resolve_pronouns(command);
    EXPECT_EQ(resolved.text, "read " + placeholder(1) + " then open " + placeholder(2));
    EXPECT_EQ(resolved.values, (std::vector<std::string>{"page", "https://u.example/"}));

    Args args{{"app_name", "That"}, {"query", "item"}};
    f.core.context_engine().resolve_arguments(args);
    EXPECT_EQ(args, (Args{{"app_name", "https://u.example/"}, {"query", "item"}}));
}

environment_awareness::EnvironmentContext editor_snapshot() {
    auto snapshot = environment_awareness::no_foreground_window_snapshot();
    snapshot.active_window = {9, "main.cpp - Code", "Code.exe"};
    snapshot.file.active_file = "main.cpp";
    return snapshot;
}

TEST(ContextEngine, CaptureCopiesTheSnapshotIntoTheContext) {
    Core f;
    f.snapshots->set_snapshot(editor_snapshot());
    EXPECT_EQ(f.core.context_engine().capture_workspace_context(), editor_snapshot());
    EXPECT_EQ(f.snapshots->captures(), 1);
    EXPECT_EQ(f.context().window_title, "main.cpp - Code");
    EXPECT_EQ(f.context().active_file, "main.cpp");
}

TEST(ContextEngine, CaptureGivesTheSnapshotEvenWithThePoisonedLock) {
    Core f;
    ConversationContext& context = f.context();
    f.snapshots->set_snapshot(editor_snapshot());
    f.conversation->poison_for_test();
    EXPECT_EQ(f.core.context_engine().capture_workspace_context(), editor_snapshot());
    EXPECT_EQ(f.snapshots->captures(), 1);
    EXPECT_EQ(context, ConversationContext{});
}

TEST(ContextEngine, ClearContextEmptiesTheContextUnlessPoisoned) {
    Core f;
    f.context().add_history("User", "hi");
    f.context().last_app = "chrome.exe";
    f.core.context_engine().clear_context();
    EXPECT_EQ(f.context(), ConversationContext{});

    Core poisoned;
    ConversationContext& context = poisoned.context();
    context.last_app = "chrome.exe";
    poisoned.conversation->poison_for_test();
    poisoned.core.context_engine().clear_context();
    EXPECT_EQ(context.last_app, "chrome.exe");
}

}  // namespace
}  // namespace vh::intelligence
