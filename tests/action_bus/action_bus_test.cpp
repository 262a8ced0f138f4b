#include "action_bus/action_bus.hpp"

#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "action_bus/desktop_control_handler.hpp"
#include "action_bus/groq_reasoning_handler.hpp"
#include "action_bus/memory_access_handler.hpp"
#include "action_bus/planner_execution_handler.hpp"
#include "action_bus/plugin_execution_handler.hpp"
#include "platform/fake/fake_clock.hpp"
#include "support/diag_capture.hpp"
#include "support/recording_app.hpp"

namespace vh::action_bus {
namespace {

TEST(ActionBusTypes, SevenTypesInOrderNamedByTheirValue) {
    const char* names[] = {"DesktopControl",   "BrowserControl",  "MemoryAccess", "ScreenAnalysis",
                           "PlannerExecution", "PluginExecution", "GroqReasoning"};
    ASSERT_EQ(kActionTypes.size(), std::size(names));
    for (std::size_t i = 0; i < kActionTypes.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(kActionTypes[i]), i);
        EXPECT_EQ(action_type_name(kActionTypes[i]), names[i]);
        EXPECT_EQ(action_type_from_name(names[i]), kActionTypes[i]);
    }
    EXPECT_EQ(action_type_from_name("desktopcontrol"), std::nullopt);
}

TEST(ActionBusHandlers, PendingResultWaitsForItsAnswerAndKeepsTheFirst) {
    auto answer = std::make_shared<PendingResponse>();
    const auto result = HandlerResult::pending(answer);
    EXPECT_FALSE(result.is_ready());
    EXPECT_FALSE(result.pending().done().is_complete());
    EXPECT_TRUE(answer->give(ActionResponse::succeeded("Done.")));
    EXPECT_FALSE(answer->give(ActionResponse::failed("later")));
    EXPECT_TRUE(result.pending().done().is_complete());
    EXPECT_EQ(result.wait(), (ActionResponse{true, "Done.", std::nullopt}));
    EXPECT_EQ(HandlerResult::ready(ActionResponse::failed("x")).wait().error, "x");
}

TEST(ActionBusRegistry, RegisteringPrintsAndReplacesEarlierHandlers) {
    test::DiagCapture capture;
    ActionBus bus(nullptr, nullptr, std::make_shared<platform::fake::FakeClock>());
    EXPECT_EQ(bus.handler_for(ActionType::GroqReasoning), nullptr);
    auto first = std::make_shared<GroqReasoningHandler>(nullptr, nullptr);
    auto second = std::make_shared<GroqReasoningHandler>(nullptr, nullptr);
    bus.register_handler(ActionType::GroqReasoning, first);
    EXPECT_EQ(bus.handler_for(ActionType::GroqReasoning), first);
    bus.register_handler(ActionType::GroqReasoning, second);
    EXPECT_EQ(bus.handler_for(ActionType::GroqReasoning), second);
    EXPECT_EQ(bus.handler_for(ActionType::DesktopControl), nullptr);
    EXPECT_EQ(capture.out_lines(),
              (std::vector<std::string>{"ActionBus: Registering handler for GroqReasoning",
                                        "ActionBus: Registering handler for GroqReasoning"}));
    EXPECT_TRUE(capture.err_lines().empty());
}

TEST(ActionBusRegistry, PoisonedTableDropsTheHandlerSilently) {
    test::DiagCapture capture;
    ActionBus bus(nullptr, nullptr, std::make_shared<platform::fake::FakeClock>());
    bus.poison_handlers_for_test();
    bus.register_handler(ActionType::DesktopControl,
                         std::make_shared<DesktopControlHandler>(nullptr, CategoryServices{},
                                                                 AutonomyServices{}));
    EXPECT_EQ(bus.handler_for(ActionType::DesktopControl), nullptr);
    EXPECT_EQ(capture.out_lines(),
              (std::vector<std::string>{"ActionBus: Registering handler for DesktopControl"}));
    EXPECT_TRUE(capture.err_lines().empty());
}

}  // namespace
}  // namespace vh::action_bus
