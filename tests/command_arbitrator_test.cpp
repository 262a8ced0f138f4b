#include "command_arbitrator.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "action_bus/bus_fixture.hpp"
#include "app_state.hpp"
#include "support/diag_capture.hpp"

namespace vh {
namespace {

using namespace std::chrono_literals;
using action_bus::ActionRequest;
using action_bus::ActionResponse;
using action_bus::ActionType;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

ActionRequest request(ActionType type, std::string id,
                      std::map<std::string, std::string> args = {}) {
    return {type, "app", std::move(id), std::move(args), {}, {}};
}

ActionRequest desktop(std::string id, std::map<std::string, std::string> args = {}) {
    return request(ActionType::DesktopControl, std::move(id), std::move(args));
}

// Polls until the condition holds or five seconds pass; its last answer.
template <class Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Holds an executor until the test opens it or the command's stop token fires.
class Gate {
public:
    void open() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    bool started() const { return started_.load(); }
    bool saw_stop() const { return saw_stop_.load(); }

    // Marks the start, then waits for the gate or the stop.
    void pass(const std::stop_token& stop) {
        started_ = true;
        std::stop_callback wake(stop, [this] { changed_.notify_all(); });
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return open_ || stop.stop_requested(); });
        if (stop.stop_requested()) saw_stop_ = true;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    std::atomic<bool> started_{false};
    std::atomic<bool> saw_stop_{false};
};

CommandExecutor held_by(std::shared_ptr<Gate> gate, std::string answer) {
    return [gate = std::move(gate), answer = std::move(answer)](ActionRequest, std::stop_token stop) {
        gate->pass(stop);
        return ActionResponse::succeeded(answer);
    };
}

CommandExecutor answering(std::string answer) {
    return [answer = std::move(answer)](ActionRequest, std::stop_token) {
        return ActionResponse::succeeded(answer);
    };
}

class ArbitratorTest : public ::testing::Test {
protected:
    ~ArbitratorTest() override {
        for (auto& gate : gates_) gate->open();
        runtime_.stop();
    }

    std::shared_ptr<Gate> gate() { return gates_.emplace_back(std::make_shared<Gate>()); }

    // Runs one command on its own thread, as a command task would.
    std::future<ActionResponse> submit(CommandArbitrator& arbitrator, ActionRequest req,
                                       CommandExecutor executor) {
        return std::async(std::launch::async, [&arbitrator, req = std::move(req),
                                               executor = std::move(executor)] {
            return arbitrator.arbitrate_and_execute_with(req, executor);
        });
    }

    ArbitratorOptions options(std::chrono::milliseconds queue_wait = 5s) {
        ArbitratorOptions options;
        options.queue_wait = queue_wait;
        options.runtime = &runtime_;
        return options;
    }

    rt::Runtime runtime_{2, 24};
    std::vector<std::shared_ptr<Gate>> gates_;
    test::DiagCapture capture_;
};

TEST(ArbitratorRules, PriorityAndConflictKeyOfEachKindOfRequest) {
    struct Case {
        ActionRequest request;
        CommandPriority priority;
        std::optional<std::string> key;
    };
    const Case cases[] = {
        {desktop("stop_speech"), CommandPriority::Critical, std::nullopt},
        {desktop("resume_speech"), CommandPriority::Critical, std::nullopt},
        {desktop("lock_system"), CommandPriority::Critical, "system:power"},
        {desktop("sleep_system"), CommandPriority::Critical, "system:power"},
        {desktop("launch_app"), CommandPriority::High, "app:browser"},
        {desktop("launch_app", {{"app_name", "Google Chrome"}}), CommandPriority::High,
         "app:browser"},
        {desktop("launch_app", {{"app", "FireFox"}}), CommandPriority::High, "app:browser"},
        {desktop("close_app", {{"app", "Brave"}}), CommandPriority::High, "app:brave"},
        {desktop("close_app", {{"app_name", "spotify"}, {"app", "Brave"}}),
         CommandPriority::High, "app:spotify"},
        {desktop("volume_up"), CommandPriority::Medium, "device:volume"},
        {desktop("mute_volume"), CommandPriority::Medium, "device:volume"},
        {request(ActionType::BrowserControl, "open_website"), CommandPriority::Medium,
         "app:browser"},
        {request(ActionType::PlannerExecution, "execute_plan"), CommandPriority::Medium,
         "planner:exec"},
        {desktop("minimize_app", {{"app_name", "Microsoft Edge"}}), CommandPriority::Low,
         "app:browser"},
        {desktop("focus_app", {{"app_name", "Code"}}), CommandPriority::Low, "app:code"},
        {request(ActionType::GroqReasoning, "query"), CommandPriority::Low, std::nullopt},
        {request(ActionType::ScreenAnalysis, "capture_ocr"), CommandPriority::Low, std::nullopt},
        {request(ActionType::MemoryAccess, "store_memory"), CommandPriority::Low, std::nullopt},
        {desktop("Launch_App"), CommandPriority::Low, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.action_id);
        EXPECT_EQ(CommandArbitrator::get_priority(c.request), c.priority);
        EXPECT_EQ(CommandArbitrator::get_conflict_key(c.request), c.key);
    }
}

TEST(ArbitratorRules, OnlyTwoEqualVolumeStepsMerge) {
    const auto up = desktop("volume_up", {{"n", "2"}});
    EXPECT_EQ(CommandArbitrator::try_merge(desktop("volume_up"), up), up);
    EXPECT_TRUE(CommandArbitrator::try_merge(desktop("volume_down"), desktop("volume_down")));
    EXPECT_FALSE(CommandArbitrator::try_merge(desktop("volume_up"), desktop("volume_down")));
    EXPECT_FALSE(CommandArbitrator::try_merge(desktop("mute_volume"), desktop("mute_volume")));
    EXPECT_FALSE(CommandArbitrator::try_merge(desktop("launch_app"), desktop("launch_app")));
}

TEST_F(ArbitratorTest, KeylessAndOtherKeysRunAtOnceWhileAKeyIsHeld) {
    CommandArbitrator arbitrator(options());
    auto launch_gate = gate();
    auto launch = submit(arbitrator, desktop("launch_app", {{"app_name", "chrome"}}),
                         held_by(launch_gate, "launched"));
    ASSERT_TRUE(eventually([&] { return launch_gate->started(); }));

    EXPECT_EQ(arbitrator.arbitrate_and_execute_with(desktop("stop_speech"), answering("quiet")),
              ActionResponse::succeeded("quiet"));
    EXPECT_EQ(arbitrator.arbitrate_and_execute_with(desktop("volume_up"), answering("louder")),
              ActionResponse::succeeded("louder"));
    EXPECT_EQ(arbitrator.active_count(), 1U);

    launch_gate->open();
    EXPECT_EQ(launch.get(), ActionResponse::succeeded("launched"));
    EXPECT_EQ(arbitrator.active_count(), 0U);
    for (const auto& line : capture_.out_lines()) EXPECT_THAT(line, Not(HasSubstr("Conflict")));
}

TEST_F(ArbitratorTest, LowerPriorityWaitsAndRunsAfterTheActiveCommand) {
    CommandArbitrator arbitrator(options());
    auto launch_gate = gate();
    std::atomic<bool> launch_done{false};
    auto launch = submit(arbitrator, desktop("launch_app", {{"app_name", "chrome"}}),
                         [&, inner = held_by(launch_gate, "launched")](ActionRequest r,
                                                                       std::stop_token s) {
                             auto answer = inner(std::move(r), std::move(s));
                             launch_done = true;
                             return answer;
                         });
    ASSERT_TRUE(eventually([&] { return launch_gate->started(); }));

    std::atomic<bool> ran_after_launch{false};
    auto website = submit(arbitrator, request(ActionType::BrowserControl, "open_website"),
                          [&](ActionRequest, std::stop_token) {
                              ran_after_launch = launch_done.load();
                              return ActionResponse::succeeded("opened");
                          });
    ASSERT_TRUE(eventually([&] { return arbitrator.waiting_count() == 1; }));
    EXPECT_THAT(capture_.out_lines(),
                Contains("CommandArbitrator: Queueing command 'open_website' (priority Medium) "
                         "behind active command"));

    launch_gate->open();
    EXPECT_EQ(launch.get(), ActionResponse::succeeded("launched"));
    EXPECT_EQ(website.get(), ActionResponse::succeeded("opened"));
    EXPECT_TRUE(ran_after_launch);
    EXPECT_EQ(arbitrator.active_count(), 0U);
    EXPECT_EQ(arbitrator.waiting_count(), 0U);
}

TEST_F(ArbitratorTest, AWaiterThatTimesOutLeavesTheQueueAndTheKeyBecomesFree) {
    CommandArbitrator arbitrator(options(200ms));
    auto launch_gate = gate();
    auto launch = submit(arbitrator, desktop("launch_app", {{"app_name", "chrome"}}),
                         held_by(launch_gate, "launched"));
    ASSERT_TRUE(eventually([&] { return launch_gate->started(); }));

    std::atomic<bool> website_ran{false};
    const auto website = arbitrator.arbitrate_and_execute_with(
        request(ActionType::BrowserControl, "open_website"), [&](ActionRequest, std::stop_token) {
            website_ran = true;
            return ActionResponse::succeeded("opened");
        });
    EXPECT_EQ(website, ActionResponse::failed(std::string(kQueuedTimedOutText)));
    EXPECT_EQ(arbitrator.waiting_count(), 0U);

    launch_gate->open();
    EXPECT_EQ(launch.get(), ActionResponse::succeeded("launched"));
    EXPECT_EQ(arbitrator.active_count(), 0U);
    // The next Low command on the key runs at once instead of queueing behind a stale entry.
    EXPECT_EQ(arbitrator.arbitrate_and_execute_with(
                  desktop("minimize_app", {{"app_name", "chrome"}}), answering("minimised")),
              ActionResponse::succeeded("minimised"));
    EXPECT_FALSE(website_ran);
}

TEST_F(ArbitratorTest, EqualVolumeStepsMergeAndTheNewerPreemptsTheOlder) {
    CommandArbitrator arbitrator(options());
    auto first_gate = gate();
    auto first = submit(arbitrator, desktop("volume_up"), held_by(first_gate, "first"));
    ASSERT_TRUE(eventually([&] { return first_gate->started(); }));

    EXPECT_EQ(arbitrator.arbitrate_and_execute_with(desktop("volume_up"), answering("second")),
              ActionResponse::succeeded("second"));
    EXPECT_EQ(first.get(), ActionResponse::failed("Action 'volume_up' was cancelled because a "
                                                  "newer instruction was received."));
    EXPECT_TRUE(eventually([&] { return first_gate->saw_stop(); }));
    const auto lines = capture_.out_lines();
    EXPECT_THAT(lines,
                Contains("CommandArbitrator: Merged incoming command 'volume_up' with active "
                         "'volume_up'"));
    EXPECT_THAT(lines, Contains("CommandArbitrator: Preempting running command '\"volume_up\"' "
                                "(priority Medium) with newer command '\"volume_up\"' (priority "
                                "Medium)"));
    EXPECT_THAT(lines, Contains("CommandArbitrator: Action 'volume_up' was cancelled/preempted."));
    EXPECT_EQ(arbitrator.active_count(), 0U);
}

TEST_F(ArbitratorTest, APreemptedCommandsLateReleaseLeavesTheNewHolderAndItsWaiters) {
    // A holds the key; C pre-empts it; D queues behind C. A's release comes only after that
    // and must neither remove C nor promote D.
    std::promise<void> release_a;
    std::shared_future<void> a_may_release = release_a.get_future().share();
    ArbitratorOptions held_release = options();
    held_release.before_release = [a_may_release](const ActionRequest& r) {
        if (r.args.count("who") != 0 && r.args.at("who") == "A") a_may_release.wait();
    };
    CommandArbitrator arbitrator(held_release);

    auto a_gate = gate();
    auto a = submit(arbitrator, desktop("launch_app", {{"app_name", "chrome"}, {"who", "A"}}),
                    held_by(a_gate, "A"));
    ASSERT_TRUE(eventually([&] { return a_gate->started(); }));
    auto c_gate = gate();
    auto c = submit(arbitrator, desktop("close_app", {{"app", "chrome"}, {"who", "C"}}),
                    held_by(c_gate, "C"));
    ASSERT_TRUE(eventually([&] { return c_gate->started(); }));
    std::atomic<bool> c_done{false};
    std::atomic<bool> d_ran_after_c{false};
    auto d = submit(arbitrator, desktop("minimize_app", {{"app_name", "chrome"}, {"who", "D"}}),
                    [&](ActionRequest, std::stop_token) {
                        d_ran_after_c = c_done.load();
                        return ActionResponse::succeeded("D");
                    });
    ASSERT_TRUE(eventually([&] { return arbitrator.waiting_count() == 1; }));

    release_a.set_value();
    EXPECT_EQ(a.get(), ActionResponse::failed("Action 'launch_app' was cancelled because a newer "
                                              "instruction was received."));
    EXPECT_EQ(arbitrator.active_count(), 1U);
    EXPECT_EQ(arbitrator.waiting_count(), 1U);
    EXPECT_FALSE(c_gate->saw_stop());

    c_done = true;
    c_gate->open();
    EXPECT_EQ(c.get(), ActionResponse::succeeded("C"));
    EXPECT_EQ(d.get(), ActionResponse::succeeded("D"));
    EXPECT_TRUE(d_ran_after_c);
    EXPECT_EQ(arbitrator.active_count(), 0U);
}

TEST_F(ArbitratorTest, ClearAllEndsRunningAndWaitingCommandsWithTheirTexts) {
    CommandArbitrator arbitrator(options());
    arbitrator.clear_all();
    EXPECT_THAT(capture_.out_lines(),
                Contains("CommandArbitrator: Cleared all active and queued commands."));

    auto launch_gate = gate();
    auto launch = submit(arbitrator, desktop("launch_app"), held_by(launch_gate, "launched"));
    ASSERT_TRUE(eventually([&] { return launch_gate->started(); }));
    auto minimise = submit(arbitrator, desktop("minimize_app"), answering("minimised"));
    ASSERT_TRUE(eventually([&] { return arbitrator.waiting_count() == 1; }));

    arbitrator.clear_all();
    EXPECT_EQ(launch.get(), ActionResponse::failed("Action 'launch_app' was cancelled because a "
                                                   "newer instruction was received."));
    EXPECT_EQ(minimise.get(), ActionResponse::failed(std::string(kQueuedCancelledText)));
    EXPECT_TRUE(eventually([&] { return launch_gate->saw_stop(); }));
    EXPECT_EQ(arbitrator.active_count(), 0U);
    EXPECT_EQ(arbitrator.waiting_count(), 0U);
}

TEST_F(ArbitratorTest, APoisonedMapFailsKeyedCommandsButNotKeylessOnes) {
    CommandArbitrator arbitrator(options());
    arbitrator.poison_for_test();
    EXPECT_EQ(arbitrator.arbitrate_and_execute_with(desktop("launch_app"), answering("x")),
              ActionResponse::failed(kPoisonedLockText));
    EXPECT_EQ(arbitrator.arbitrate_and_execute_with(desktop("stop_speech"), answering("quiet")),
              ActionResponse::succeeded("quiet"));
}

TEST_F(ArbitratorTest, AnExecutorThatThrowsEndsItsCommandAndFreesTheKey) {
    CommandArbitrator arbitrator(options());
    const auto answer = arbitrator.arbitrate_and_execute_with(
        desktop("launch_app"),
        [](ActionRequest, std::stop_token) -> ActionResponse { throw std::runtime_error("boom"); });
    EXPECT_EQ(answer, ActionResponse::failed("task failed: boom"));
    EXPECT_EQ(arbitrator.active_count(), 0U);
}

TEST_F(ArbitratorTest, ManyThreadsOnMixedKeysAllEndAndLeaveNothingBehind) {
    CommandArbitrator arbitrator(options(500ms));
    const std::vector<ActionRequest> mix = {
        desktop("launch_app", {{"app_name", "chrome"}}), desktop("minimize_app"),
        desktop("close_app", {{"app", "brave"}}),        desktop("volume_up"),
        desktop("mute_volume"),                          desktop("stop_speech"),
        request(ActionType::BrowserControl, "open_website"),
        request(ActionType::PlannerExecution, "execute_plan"),
        request(ActionType::GroqReasoning, "query"),
    };
    std::atomic<int> ended{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            std::minstd_rand pick(static_cast<unsigned>(t) + 1U);
            for (int i = 0; i < 40; ++i) {
                const ActionRequest& next = mix[pick() % mix.size()];
                (void)arbitrator.arbitrate_and_execute_with(
                    next, [](ActionRequest, std::stop_token stop) {
                        for (int step = 0; step < 3 && !stop.stop_requested(); ++step) {
                            std::this_thread::sleep_for(1ms);
                        }
                        return ActionResponse::succeeded("done");
                    });
                ++ended;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(ended, 8 * 40);
    EXPECT_EQ(arbitrator.active_count(), 0U);
    EXPECT_EQ(arbitrator.waiting_count(), 0U);
}

// Through the bus: a browser handler that holds until it is stopped, and a desktop handler
// that answers at once.
class ArbitratorBusTest : public action_bus::test::BusFixture {
protected:
    ~ArbitratorBusTest() override { runtime.stop(); }

    rt::Runtime runtime{2, 8};
};

TEST_F(ArbitratorBusTest, AHigherPriorityCommandPreemptsTheRunningDispatch) {
    auto bus = std::make_shared<action_bus::ActionBus>(db, conversation, app.fakes.clock, seams());
    auto website_handler =
        std::make_shared<action_bus::test::HoldingHandler>(ActionResponse::succeeded("opened"));
    bus->register_handler(ActionType::BrowserControl, website_handler);
    bus->register_handler(ActionType::DesktopControl,
                          action_bus::test::answering(ActionResponse::succeeded("closed")));
    app_state::AppState state;
    state.action_bus = bus;
    ArbitratorOptions options;
    options.runtime = &runtime;
    CommandArbitrator arbitrator(options);

    auto website = std::async(std::launch::async, [&] {
        return arbitrator.arbitrate_and_execute(
            {ActionType::BrowserControl, "browser", "open_website", {{"url", "x.org"}}, {}, {}},
            state, app.handle());
    });
    ASSERT_TRUE(eventually([&] { return website_handler->started(); }));
    auto waiter = std::async(std::launch::async, [&] {
        return arbitrator.arbitrate_and_execute(
            {ActionType::DesktopControl, "app", "minimize_app", {{"app_name", "chrome"}}, {}, {}},
            state, app.handle());
    });
    ASSERT_TRUE(eventually([&] { return arbitrator.waiting_count() == 1; }));

    const auto close = arbitrator.arbitrate_and_execute(
        {ActionType::DesktopControl, "app", "close_app", {{"app", "chrome"}}, {}, {}}, state,
        app.handle());
    EXPECT_EQ(close, ActionResponse::succeeded("closed"));
    EXPECT_EQ(website.get(), ActionResponse::failed("Action 'open_website' was cancelled because "
                                                    "a newer instruction was received."));
    EXPECT_EQ(waiter.get(), ActionResponse::failed(std::string(kQueuedCancelledText)));
    EXPECT_TRUE(eventually([&] { return website_handler->saw_stop(); }));

    const auto lines = capture.out_lines();
    EXPECT_THAT(lines, Contains("CommandArbitrator: Conflict detected on key 'app:browser' for "
                                "incoming command 'close_app'"));
    EXPECT_THAT(lines, Contains("CommandArbitrator: Preempting running command "
                                "'\"open_website\"' (priority Medium) with newer command "
                                "'\"close_app\"' (priority High)"));
    EXPECT_THAT(dev_entries(), Contains("Arbitrator warn Preempting/Queueing action 'close_app' "
                                        "due to conflict key 'app:browser'"));
}

}  // namespace
}  // namespace vh
