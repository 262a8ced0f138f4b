#include "pipeline/single_command.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/pipeline_fixture.hpp"
#include "app_state.hpp"
#include "command_arbitrator.hpp"
#include "environment_awareness/fake_snapshot_provider.hpp"
#include "intelligence/intelligence_core.hpp"
#include "intelligence/multimodal_context.hpp"
#include "support/fake_command_services.hpp"
#include "support/fake_language_model.hpp"
#include "vision/fake_screen_text_provider.hpp"

namespace vh::pipeline {
namespace {

using action_bus::ActionRequest;
using action_bus::ActionResponse;
using action_bus::ActionType;
using conversation_context::ResolvedCommand;

using SingleCommandTest = test::PipelineTest;
using test::launch;

TEST_F(SingleCommandTest, OfflineRoadRepliesWithTheResponseAndTheRequestsConfidence) {
    struct Case {
        std::optional<std::string> confidence_score;
        ActionResponse response;
        std::string reply;
        double confidence;
    };
    const Case cases[] = {
        {"0.95", ActionResponse::succeeded("Done"), "Done", 0.95},
        {"abc", ActionResponse::failed("Nope"), "Nope", 1.0},
        {std::nullopt, ActionResponse::failed("Nope"), "Nope", 1.0},
        {std::nullopt, ActionResponse{false, "", std::nullopt}, "Unknown execution failure", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply + " " + c.confidence_score.value_or("-"));
        std::map<std::string, std::string> args{{"app_name", "notepad"}};
        if (c.confidence_score) args["confidence_score"] = *c.confidence_score;
        resolved = launch(args);
        answer_with(ActionType::DesktopControl, c.response);
        const CommandResult result = run("open notepad");
        EXPECT_EQ(result.reply, c.reply);
        EXPECT_DOUBLE_EQ(result.confidence, c.confidence);
        EXPECT_EQ(result.success, c.response.success);
        EXPECT_EQ(handler->calls.load(), 1);
    }
    // One metric row per offline command; a preferred application only after the success.
    EXPECT_EQ(raw.count("performance_metrics WHERE metric_name = 'intent_resolution'"), 4);
    EXPECT_EQ(raw.rows("SELECT pattern_type, val_name FROM learned_patterns WHERE pattern_type "
                       "= 'preferred_app'"),
              (vh::test::Rows{{"preferred_app", "notepad"}}));
}

TEST_F(SingleCommandTest, RedirectDispatchesTheWebsiteButLogsTheOriginalIntent) {
    resolved = launch({{"app_name", "example.com"},
                       {"_redirect_intent", "open_url"},
                       {"confidence_score", "0.8"}});
    answer_with(ActionType::BrowserControl, ActionResponse::succeeded("Opened"));
    EXPECT_EQ(run("open example.com").reply, "Opened");
    ASSERT_EQ(handler->seen().size(), 1U);
    const ActionRequest sent = handler->seen()[0];
    EXPECT_EQ(sent.action_type, ActionType::BrowserControl);
    EXPECT_EQ(sent.category, "browser");
    EXPECT_EQ(sent.action_id, "open_website");
    EXPECT_EQ(sent.args.count("_redirect_intent"), 0U);

    const auto entries = dev_entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_TRUE(entries[0].starts_with(
        "Intent info Intent matched: type='DesktopControl', action_id='launch_app', "
        "confidence=0.80 (took "))
        << entries[0];
    EXPECT_TRUE(entries[0].ends_with(" ms)"));
}

TEST_F(SingleCommandTest, RunsThroughTheProcessArbitratorAndPreemptsAWeakerCommand) {
    std::atomic<bool> website_started{false};
    bus->register_handler(
        ActionType::BrowserControl,
        std::make_shared<action_bus::test::ScriptedHandler>(
            [&website_started](const ActionRequest&, shell::AppHandle&) {
                const std::stop_token stop = action_bus::current_stop_token();
                website_started = true;
                const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!stop.stop_requested() && std::chrono::steady_clock::now() < limit) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                return action_bus::HandlerResult::ready(ActionResponse::succeeded("opened"));
            }));
    answer_with(ActionType::DesktopControl,
                ActionResponse::succeeded("Successfully launched chrome"));
    auto website = std::async(std::launch::async, [this] {
        return ARBITRATOR().arbitrate_and_execute(
            {ActionType::BrowserControl, "browser", "open_website", {{"url", "x.org"}}, {}, {}},
            state, app.handle());
    });
    ASSERT_TRUE(test::wait_until([&website_started] { return website_started.load(); }));

    resolved = launch({{"app_name", "chrome"}});
    const CommandResult result = run("open chrome");
    EXPECT_EQ(result.reply, "Successfully launched chrome");
    EXPECT_TRUE(result.success);
    EXPECT_EQ(website.get(),
              ActionResponse::failed(
                  "Action 'open_website' was cancelled because a newer instruction was received."));
}

TEST_F(SingleCommandTest, ContextTakesTheFirstPresentFileArgumentAndTheActionId) {
    struct Case {
        std::map<std::string, std::string> args;
        std::optional<std::string> file;
        std::optional<std::string> app;
    };
    const Case cases[] = {
        {{{"filename", "a.txt"}, {"file", "c.txt"}}, "a.txt", std::nullopt},
        {{{"filepath", "b.txt"}, {"file", "c.txt"}, {"app", "code"}}, "b.txt", "code"},
        {{{"file", "c.txt"}, {"app_name", "notepad"}, {"app", "code"}}, "c.txt", "notepad"},
    };
    answer_with(ActionType::DesktopControl, ActionResponse::succeeded("ok"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.value_or("-"));
        **conversation->lock() = conversation_context::ConversationContext{};
        resolved = ActionRequest{ActionType::DesktopControl, "file", "open_file", c.args, {}, {}};
        (void)run("open the file");
        const auto context = conversation->lock();
        EXPECT_EQ((*context)->last_file, c.file);
        EXPECT_EQ((*context)->last_app, c.app);
        EXPECT_EQ((*context)->last_action, "open_file");
        EXPECT_EQ((*context)->last_command, "open_file");
    }
}

TEST_F(SingleCommandTest, AnUnmatchedPlanningTextStartsAnAgentGoal) {
    const CommandResult result = run("plan my week");
    EXPECT_EQ(result, (CommandResult{std::string(kAgentStartedReply), 1.0, 0, true}));
    ASSERT_TRUE(test::wait_for_calls(fakes.agents->goals, 1));
    EXPECT_EQ(fakes.agents->goals.all(), (std::vector<std::string>{"plan my week"}));
    const auto entries = dev_entries();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_TRUE(entries[0].starts_with("Intent warn No offline intent matched (took "));
    EXPECT_TRUE(entries[0].ends_with(" ms). Checking fallbacks."));
}

// The program's own intent engine decides the road: chat goes to the model (or, with a planning
// word, the planner); a text the engine could only take for conversation that names agent work
// in whole words starts the agents; any other match keeps its road whatever words it holds.
TEST_F(SingleCommandTest, ConversationNamingAgentWorkStartsTheAgents) {
    state.services->resolver = std::make_shared<intelligence::IntelligenceCore>(
        db, conversation, nullptr, snapshots);
    bus->register_handler(ActionType::GroqReasoning,
                          action_bus::test::answering(ActionResponse::succeeded("model")));
    bus->register_handler(ActionType::PlannerExecution,
                          action_bus::test::answering(ActionResponse::succeeded("planner")));
    bus->register_handler(ActionType::DesktopControl,
                          action_bus::test::answering(ActionResponse::succeeded("desktop")));
    const std::string agents(kAgentStartedReply);
    struct Case {
        std::string text;
        std::string reply;
    };
    const Case cases[] = {
        {"hello there", "model"},
        {"I trust you", "model"},        // "rust" only inside a word
        {"I'm frustrated", "model"},     // likewise
        {"digital art ideas", "model"},  // "git" only inside a word
        {"my sunset upload", "planner"},
        {"plan my week", "planner"},
        {"open python", "desktop"},
        {"Organize my Downloads folder", agents},
        {"compare rust GUI toolkits", agents},
        {"Run the Downloads automation", agents},
        {"check node and python", agents},
        {"Set-up my machine", agents},
    };
    std::vector<std::string> started;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CommandResult result = run(c.text);
        EXPECT_EQ(result.reply, c.reply);
        if (c.reply == agents) {
            EXPECT_EQ(result, (CommandResult{agents, 1.0, 0, true}));
            started.push_back(c.text);
        }
    }
    // Each agent goal is the typed text, started once; chat started none.
    ASSERT_TRUE(test::wait_for_calls(fakes.agents->goals, started.size()));
    std::vector<std::string> goals = fakes.agents->goals.all();
    std::sort(goals.begin(), goals.end());
    std::sort(started.begin(), started.end());
    EXPECT_EQ(goals, started);
    // An agent goal is matched and logged like any request, and nothing else is done with it.
    EXPECT_EQ(raw.count("performance_metrics WHERE metric_name = 'intent_resolution'"),
              static_cast<std::int64_t>(std::size(cases)));
    EXPECT_EQ(raw.count("task_executions"), static_cast<std::int64_t>(std::size(cases) - 5));
}

TEST_F(SingleCommandTest, AnUnmatchedTextRecallsAMemory) {
    ASSERT_TRUE((*db->lock())->store_memory("sourdough starter needs feeding", {}));
    const CommandResult result = run("tell me about sourdough");
    EXPECT_EQ(result.reply, "Local Memory: I recall this: sourdough starter needs feeding");
    EXPECT_DOUBLE_EQ(result.confidence, 0.8);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(models->settings().size(), 0U);
}

TEST_F(SingleCommandTest, TheLanguageModelAnswersWhenAKeyIsStored) {
    struct Case {
        const char* key;  // null: none stored
        std::optional<std::string> model_error;
        std::string reply;
        bool success;
        int groq_rows;
    };
    const Case cases[] = {
        {nullptr, std::nullopt, std::string(kNotConfiguredReply), false, 0},
        {"gsk-test", std::nullopt, "42", true, 1},
        {"gsk-test", R"(refused "x")",
         R"(Local Fallback: I could not contact online reasoning ("refused \"x\""). Please check )"
         "your connection. Try running local commands like 'open chrome', 'remember X', or "
         "'setup python'.",
         false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        if (c.key != nullptr) {
            ASSERT_TRUE((*db->lock())->set_setting("groq_api_key", c.key));
        }
        if (c.model_error) {
            models->model().push_error(*c.model_error);
        } else if (c.key != nullptr) {
            models->model().push_reply("42");
        }
        const CommandResult result = run("?!");
        EXPECT_EQ(result.reply, c.reply);
        EXPECT_DOUBLE_EQ(result.confidence, 1.0);
        EXPECT_EQ(result.success, c.success);
        EXPECT_EQ(raw.count("performance_metrics WHERE metric_name = 'groq_api'"), c.groq_rows);
    }
    // Only the two keyed commands reached the model, each with the enriched prompt.
    const std::string enriched = intelligence::MultimodalContextEngine::get_enriched_prompt(
        "?!", *snapshots, *screen_text);
    EXPECT_EQ(models->model().prompts(), (std::vector<std::string>{enriched, enriched}));
    ASSERT_EQ(models->settings().size(), 2U);
    EXPECT_EQ(models->settings()[0].api_key, "gsk-test");
}

TEST_F(SingleCommandTest, PluginCommandsReachTheResolverAndAPoisonedLockLeavesThemOut) {
    state.plugin_manager = std::make_shared<Guarded<plugin::PluginManager>>();
    (void)run("?!");
    const std::size_t with_plugins = resolver->plugin_counts.last().value_or(0);
    EXPECT_GT(with_plugins, 0U);
    state.plugin_manager->poison_for_test();
    (void)run("?!");
    EXPECT_EQ(resolver->plugin_counts.last(), 0U);
}

}  // namespace
}  // namespace vh::pipeline
