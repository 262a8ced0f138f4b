#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bus_fixture.hpp"

namespace vh::action_bus::test {
namespace {

using namespace std::chrono_literals;

class ActionQueueTest : public BusFixture {
protected:
    // Declared after the capture and the app, so its threads are joined before those go.
    std::unique_ptr<rt::Runtime> runtime = std::make_unique<rt::Runtime>(1, 4);
    ActionBus bus{db, conversation, app.fakes.clock, seams(runtime.get())};

    void TearDown() override { runtime.reset(); }
};

TEST_F(ActionQueueTest, AQueuedRequestRunsLikeADirectDispatch) {
    bus.register_handler(ActionType::DesktopControl,
                         answering(ActionResponse::succeeded("Successfully launched chrome")));
    bus.start();
    auto receiver = bus.queue(chrome_request(), app.handle());
    EXPECT_EQ(receiver.wait(), ActionResponse::succeeded("Successfully launched chrome"));
    runtime.reset();  // the job has ended once its threads are joined

    EXPECT_EQ(dev_entries(),
              (std::vector<std::string>{
                  "Actions info Queued action request: app:launch_app.",
                  "Actions info Dispatching request: category='app', action_id='launch_app'",
                  "Actions info Action execution succeeded: "
                  "output='Successfully launched chrome'"}));
    EXPECT_EQ(action_events(),
              (std::vector<std::string>{kChromeStart, kChromeExecution, kChromeComplete}));
    EXPECT_EQ(executions(),
              (vh::test::Rows{{"launch_app", R"(DesktopControl({"app_name": "chrome"}))",
                               "Successfully launched chrome", "1", std::nullopt, "0.0", "0"}}));
    EXPECT_EQ(raw.count("conversations"), 1);
}

TEST_F(ActionQueueTest, ADroppedReceiverStillGetsItsActionRunAndRecorded) {
    std::promise<void> called;
    bus.register_handler(ActionType::DesktopControl,
                         std::make_shared<ScriptedHandler>(
                             [&called](const ActionRequest&, shell::AppHandle&) {
                                 called.set_value();
                                 return HandlerResult::ready(ActionResponse::succeeded("ran"));
                             }));
    bus.start();
    { (void)bus.queue(chrome_request(), app.handle()); }
    called.get_future().wait();
    runtime.reset();  // joins the job, which finishes its record first
    EXPECT_EQ(raw.count("task_executions"), 1);
}

TEST_F(ActionQueueTest, QueuedItemsRunSideBySide) {
    // Each handler waits (on a generous bound) until both have arrived: only a parallel run
    // lets both succeed.
    std::mutex mutex;
    std::condition_variable arrived;
    int count = 0;
    bus.register_handler(ActionType::DesktopControl,
                         std::make_shared<ScriptedHandler>(
                             [&](const ActionRequest&, shell::AppHandle&) {
                                 std::unique_lock<std::mutex> lock(mutex);
                                 ++count;
                                 arrived.notify_all();
                                 const bool both =
                                     arrived.wait_for(lock, 30s, [&] { return count == 2; });
                                 return HandlerResult::ready(
                                     both ? ActionResponse::succeeded("together")
                                          : ActionResponse::failed("ran alone"));
                             }));
    bus.start();
    auto first = bus.queue(chrome_request(), app.handle());
    auto second = bus.queue(chrome_request(), app.handle());
    EXPECT_EQ(first.wait(), ActionResponse::succeeded("together"));
    EXPECT_EQ(second.wait(), ActionResponse::succeeded("together"));
}

TEST_F(ActionQueueTest, ItemsWaitForStartAndRunExactlyOnce) {
    std::mutex mutex;
    std::map<std::string, int> calls;
    bus.register_handler(ActionType::DesktopControl,
                         std::make_shared<ScriptedHandler>(
                             [&](const ActionRequest& request, shell::AppHandle&) {
                                 std::lock_guard<std::mutex> lock(mutex);
                                 ++calls[request.action_id];
                                 return HandlerResult::ready(ActionResponse::succeeded("ok"));
                             }));
    std::vector<ActionReceiver> receivers;
    ActionRequest early = chrome_request();
    early.action_id = "early";
    receivers.push_back(bus.queue(early, app.handle()));
    // Not handed to the pool yet, so nothing runs it, however long it waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_TRUE(calls.empty());
    }
    EXPECT_TRUE(capture.err_lines().empty());
    bus.start();
    EXPECT_EQ(receivers.front().wait(), ActionResponse::succeeded("ok"));
    const std::size_t lines_after_start = capture.out_lines().size() + capture.err_lines().size();
    bus.start();  // changes nothing and prints nothing
    EXPECT_EQ(capture.out_lines().size() + capture.err_lines().size(), lines_after_start);
    for (int i = 0; i < 19; ++i) {
        ActionRequest request = chrome_request();
        request.action_id = "item " + std::to_string(i);
        receivers.push_back(bus.queue(request, app.handle()));
    }
    for (std::size_t i = 1; i < receivers.size(); ++i) {
        EXPECT_EQ(receivers[i].wait(), ActionResponse::succeeded("ok"));
    }
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(calls.size(), 20U);
    for (const auto& [id, count] : calls) EXPECT_EQ(count, 1) << id;
}

TEST_F(ActionQueueTest, AStoppedRunTimeClosesTheQueue) {
    bus.register_handler(ActionType::DesktopControl, answering(ActionResponse::succeeded("ok")));
    bus.start();
    runtime->stop();
    auto receiver = bus.queue(chrome_request(), app.handle());
    EXPECT_EQ(receiver.wait(), std::nullopt);
    EXPECT_EQ(capture.err_lines(),
              std::vector<std::string>{
                  "ActionBus: Failed to queue action: the action queue is closed"});
    EXPECT_EQ(dev_entries(),
              std::vector<std::string>{"Actions info Queued action request: app:launch_app."});
}

}  // namespace
}  // namespace vh::action_bus::test
