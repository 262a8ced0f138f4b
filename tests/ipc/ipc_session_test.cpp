// Command routing inside a running headless application: the shell's loop thread, its answer
// for names the dispatcher leaves alone, and sync calls made from other threads.

#include <future>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.hpp"
#include "consciousness/presence.hpp"
#include "dev_log.hpp"
#include "ipc/dispatch.hpp"
#include "ipc/ipc_test_app.hpp"
#include "shell/headless_session.hpp"
#include "support/diag_capture.hpp"

namespace vh::ipc {
namespace {

// A running session whose invoke handler is the dispatcher over `registry`.
void start_with(shell::test::HeadlessSession& session, CommandRegistry registry) {
    session.builder.invoke_handler(
        invoke_handler(std::make_shared<const CommandRegistry>(std::move(registry))));
    session.start();
}

TEST(IpcSession, NamesNotHandledAreRejectedByTheShellAsNotFound) {
    vh::test::DiagCapture diag;
    shell::test::HeadlessSession session;
    start_with(session, make_command_registry());
    const std::vector<std::string> names = {"Stop_speech", "stop_speech ", ""};
    for (std::size_t i = 0; i < names.size(); ++i) {
        session.send(dump_compact(Json{{"id", i}, {"cmd", names[i]}}));
    }
    const auto lines = session.output.wait_for(names.size());
    ASSERT_EQ(lines.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const OrderedJson expected = {{"id", i},
                                      {"ok", false},
                                      {"error", "command \"" + names[i] + "\" not found"}};
        EXPECT_EQ(lines[i], dump_compact(expected));
    }
    EXPECT_TRUE(diag.out_lines().empty());
}

TEST(IpcSession, ASyncBodyRunsOnTheEventLoopThreadWhoeverCalls) {
    vh::test::DiagCapture diag;
    shell::test::HeadlessSession session;
    CommandRegistry registry;
    std::vector<std::thread::id> body_threads;  // written on the loop thread only
    ASSERT_TRUE(registry.bind("get_window_label", CommandKind::Sync, [&](const CommandCall& call) {
        body_threads.push_back(std::this_thread::get_id());
        return Result<OrderedJson>(OrderedJson(call.window().label()));
    }));
    auto shared = std::make_shared<const CommandRegistry>(std::move(registry));
    session.builder.invoke_handler(invoke_handler(shared));
    session.start();

    // Through the shell.
    session.send(R"({"id":1,"cmd":"get_window_label"})");
    const auto lines = session.output.wait_for(1);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0], R"({"id":1,"ok":true,"value":"main"})");

    // Straight from this thread, which is not the loop thread: the body still runs there.
    std::promise<Result<OrderedJson>> answered;
    auto answer = answered.get_future();
    shell::Responder responder("get_window_label",
                               [&](Result<OrderedJson> outcome) { answered.set_value(outcome); });
    EXPECT_TRUE(dispatch(shell::InvokeCall{"get_window_label", Json::object(), "main", responder},
                         session.handle(), *shared));
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const auto outcome = answer.get();
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(*outcome, OrderedJson("main"));

    session.close_input();
    EXPECT_EQ(session.join(), 0);
    ASSERT_EQ(body_threads.size(), 2U);
    EXPECT_EQ(body_threads[0], session.loop_thread());
    EXPECT_EQ(body_threads[1], session.loop_thread());
}

TEST(IpcSession, ASyncCallAfterTheLoopHasEndedIsRejected) {
    vh::test::DiagCapture diag;
    shell::test::HeadlessSession session;
    CommandRegistry registry;
    bool ran = false;
    ASSERT_TRUE(registry.bind("check_dependencies", CommandKind::Sync, [&](const CommandCall&) {
        ran = true;
        return Result<OrderedJson>(nothing());
    }));
    start_with(session, CommandRegistry());
    session.close_input();
    EXPECT_EQ(session.join(), 0);

    std::optional<Result<OrderedJson>> answer;
    shell::Responder responder("check_dependencies",
                               [&](Result<OrderedJson> outcome) { answer = std::move(outcome); });
    EXPECT_TRUE(dispatch(shell::InvokeCall{"check_dependencies", Json::object(), "main",
                                           responder},
                         session.handle(), registry));
    ASSERT_TRUE(answer.has_value());
    ASSERT_FALSE(*answer);
    EXPECT_EQ(answer->error(), "the event loop has ended");
    EXPECT_FALSE(ran);
}

TEST(IpcSession, ASyncBodyWaitingForAWorkerThatSetsPresenceAndLogsDoesNotDeadlock) {
    vh::test::DiagCapture diag;
    shell::test::HeadlessSession session;
    auto state = test::presence_only_state();
    CommandRegistry registry;
    ASSERT_TRUE(registry.bind("get_system_stats", CommandKind::Sync, [](const CommandCall& call) {
        // The loop thread waits here while the worker emits: emitting must not need the loop.
        std::thread worker([&] {
            consciousness::set_presence_state(call.app(), call.state(),
                                              consciousness::PresenceState::Thinking);
            dev_log::log_dev_event(call.app(), "Intent", "info", "worker done");
        });
        worker.join();
        return Result<OrderedJson>(OrderedJson("answered"));
    }));
    session.builder.manage(state);
    start_with(session, std::move(registry));
    session.send(R"({"id":7,"cmd":"get_system_stats"})");
    const auto lines = session.output.wait_for(3);
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0], R"({"event":"presence-state-change","payload":{"state":"Thinking"}})");
    EXPECT_NE(lines[1].find(R"("event":"dev-log")"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], R"({"id":7,"ok":true,"value":"answered"})");
}

}  // namespace
}  // namespace vh::ipc
