#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "command_arbitrator.hpp"
#include "pipeline/chained_commands.hpp"
#include "pipeline/pipeline_fixture.hpp"

namespace vh::pipeline {
namespace {

using action_bus::ActionRequest;
using action_bus::ActionResponse;
using action_bus::ActionType;
using conversation_context::ResolvedCommand;

class ChainRunTest : public test::PipelineTest {
protected:
    ChainRunTest() {
        // "open X" launches X with the confidence the test gives X; nothing else is understood.
        state.services->resolver = std::make_shared<test::FakeResolver>(
            [this](const ResolvedCommand& command) -> std::optional<ActionRequest> {
                const std::string text = command.rendered();
                if (!text.starts_with("open ")) return std::nullopt;
                const std::string app_name = text.substr(5);
                return test::launch({{"app_name", app_name},
                                     {"confidence_score", confidences[app_name]}});
            });
        bus->register_handler(
            ActionType::DesktopControl,
            std::make_shared<action_bus::test::ScriptedHandler>(
                [this](const ActionRequest& request, shell::AppHandle&) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
                    const std::string& name = request.args.at("app_name");
                    if (name == "broken") {
                        return action_bus::HandlerResult::ready(
                            ActionResponse{false, "", std::nullopt});
                    }
                    return action_bus::HandlerResult::ready(
                        ActionResponse::succeeded("Launched " + name));
                }));
    }

    CommandResult part(std::string_view text) {
        return dispatch_single_intent(ResolvedCommand::plain(text), state, app.handle());
    }

    std::map<std::string, std::string> confidences{{"chrome", "0.9"}, {"notepad", "0.6"}};
    int pause_ms = 0;
};

TEST_F(ChainRunTest, MergesThePartsReplyConfidenceAndLatency) {
    pause_ms = 30;
    const std::vector<ResolvedCommand> parts = {ResolvedCommand::plain("open chrome"),
                                                ResolvedCommand::plain("open notepad")};
    const CommandResult result = run_chain(parts, state, app.handle());
    EXPECT_EQ(result.reply, "Launched chrome. Launched notepad");
    EXPECT_DOUBLE_EQ(result.confidence, 0.6);
    EXPECT_GE(result.latency_ms, 60U);
    EXPECT_TRUE(result.success);

    const auto out = capture.out_lines();
    for (const char* line : {"execute_resolved_command: Running chained command 1/2: 'open chrome'",
                             "execute_resolved_command: Running chained command 2/2: "
                             "'open notepad'"}) {
        EXPECT_EQ(std::count(out.begin(), out.end(), line), 1) << line;
    }
    EXPECT_EQ(raw.count("task_executions"), 2);
}

TEST_F(ChainRunTest, AChainSucceedsOnlyWhenEveryPartDoes) {
    confidences["broken"] = "0.7";
    const std::vector<ResolvedCommand> parts = {ResolvedCommand::plain("open chrome"),
                                                ResolvedCommand::plain("open broken")};
    const CommandResult result = run_chain(parts, state, app.handle());
    EXPECT_EQ(result.reply, "Launched chrome. Action failed");
    EXPECT_DOUBLE_EQ(result.confidence, 0.7);
    EXPECT_FALSE(result.success);
}

TEST_F(ChainRunTest, APartSkipsArbitrationContextAndUsageLearning) {
    // A website holds "app:browser" in the process arbitrator until it is stopped or released.
    auto website_handler =
        std::make_shared<action_bus::test::HoldingHandler>(ActionResponse::succeeded("opened"));
    bus->register_handler(ActionType::BrowserControl, website_handler);
    auto website = std::async(std::launch::async, [this] {
        return ARBITRATOR().arbitrate_and_execute(
            {ActionType::BrowserControl, "browser", "open_website", {{"url", "x.org"}}, {}, {}},
            state, app.handle());
    });
    ASSERT_TRUE(test::wait_until([&website_handler] { return website_handler->started(); }));

    const CommandResult result = part("open chrome");
    EXPECT_EQ(result.reply, "Launched chrome");
    EXPECT_DOUBLE_EQ(result.confidence, 0.9);
    website_handler->release();
    EXPECT_EQ(website.get(), ActionResponse::succeeded("opened"));
    EXPECT_FALSE(website_handler->saw_stop());

    EXPECT_EQ((*conversation->lock())->last_app, std::nullopt);
    EXPECT_EQ(raw.count("learned_patterns WHERE pattern_type = 'preferred_app'"), 0);
    EXPECT_EQ(raw.count("performance_metrics WHERE metric_name = 'intent_resolution'"), 1);
}

TEST_F(ChainRunTest, AnUnmatchedPartRecallsOrAsksTheModelWithTheBarePart) {
    // No agent step: a planning word goes on to the memory and the model.
    EXPECT_EQ(part("plan my week").reply, kNotConfiguredReply);
    EXPECT_EQ(fakes.agents->goals.count(), 0U);

    ASSERT_TRUE((*db->lock())->store_memory("sourdough starter needs feeding", {}));
    const CommandResult recalled = part("tell me about sourdough");
    EXPECT_EQ(recalled.reply, "Local Memory: I found this in my memory: sourdough starter needs "
                              "feeding");
    EXPECT_DOUBLE_EQ(recalled.confidence, 0.8);
    EXPECT_TRUE(recalled.success);

    ASSERT_TRUE((*db->lock())->set_setting("groq_api_key", "gsk-test"));
    models->model().push_reply("General Kenobi");
    const CommandResult answered = part("hello there");
    EXPECT_EQ(answered.reply, "General Kenobi");
    EXPECT_TRUE(answered.success);
    EXPECT_EQ(models->model().prompts(), (std::vector<std::string>{"hello there"}));
    EXPECT_EQ(screen_text->reads(), 0);
}

}  // namespace
}  // namespace vh::pipeline
