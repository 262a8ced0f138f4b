#include <chrono>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "action_bus/dispatch.hpp"
#include "action_bus/printed_form.hpp"
#include "platform/linux/system_clock.hpp"
#include "rt/spawn.hpp"
#include "bus_fixture.hpp"

namespace vh::action_bus::test {
namespace {

using namespace std::chrono_literals;
using Rows = vh::test::Rows;
using Cell = vh::test::Cell;

class DispatchTest : public BusFixture {
protected:
    ActionBus bus{db, conversation, app.fakes.clock, seams()};
};

TEST_F(DispatchTest, OpenChromeLeavesTheWholeTrace) {
    bus.register_handler(ActionType::DesktopControl,
                         answering(ActionResponse::succeeded("Successfully launched chrome")));
    capture.clear();

    const auto response = bus.dispatch(chrome_request(), app.handle());

    EXPECT_EQ(response, ActionResponse::succeeded("Successfully launched chrome"));
    EXPECT_EQ(capture.out_lines(),
              std::vector<std::string>{"ActionBus: Dispatching action = " +
                                       printed_form(chrome_request())});
    EXPECT_TRUE(capture.err_lines().empty());

    const auto emits = app.emits();
    std::vector<std::string> names;
    for (const auto& event : emits) names.push_back(event.name);
    EXPECT_EQ(names, (std::vector<std::string>{"dev-log", "action-start", "dev-log",
                                               "action-execution", "action-complete"}));
    EXPECT_EQ(dev_entries(),
              (std::vector<std::string>{
                  "Actions info Dispatching request: category='app', action_id='launch_app'",
                  "Actions info Action execution succeeded: "
                  "output='Successfully launched chrome'"}));
    EXPECT_EQ(action_events(),
              (std::vector<std::string>{kChromeStart, kChromeExecution, kChromeComplete}));

    const std::string text = "Executing action: DesktopControl - app:launch_app";
    {
        auto context = conversation->lock();
        ASSERT_TRUE(context);
        EXPECT_EQ((*context)->history,
                  (std::vector<conversation_context::DialogueTurn>{{"Vorn", text, 1'704'067'200}}));
        EXPECT_EQ((*context)->turn_count, 1);
    }
    const Rows turn{{Cell{"Vorn"}, Cell{text}}};
    EXPECT_EQ(raw.rows("SELECT sender, message FROM conversations"), turn);
    EXPECT_EQ(raw.rows("SELECT sender, message FROM conversation_history"), turn);
    EXPECT_EQ(executions(),
              (Rows{{"launch_app", R"(DesktopControl({"app_name": "chrome"}))",
                     "Successfully launched chrome", "1", std::nullopt, "0.0", "0"}}));
}

TEST_F(DispatchTest, FailuresAreRetriedWithGrowingPausesAndRecorded) {
    struct Case {
        const char* name;
        std::vector<ActionResponse> answers;  // the last one repeats
        std::map<std::string, std::string> args;
        int calls;
        std::vector<platform::Clock::Duration> pauses;
        std::vector<std::string> retry_lines;
        std::vector<std::string> failure_entries;
        Rows row;
        std::string complete;
    };
    const ActionResponse boom = ActionResponse::failed("boom");
    const ActionResponse partial{false, "partial", std::nullopt};
    const Case cases[] = {
        {"always failing",
         {boom},
         {{"app_name", "chrome"}},
         3,
         {500ms, 1000ms},
         {"ActionBus: Retrying action launch_app (attempt 1/2)",
          "ActionBus: Retrying action launch_app (attempt 2/2)"},
         {"Action execution failed: boom", "Action execution failed: boom",
          "Action execution failed: boom"},
         {{"launch_app", R"(DesktopControl({"app_name": "chrome"}))", "boom", "0", "boom",
           "1500.0", "3"}},
         R"({"action_id":"launch_app","success":false,"error":"boom"})"},
        {"success on the second call",
         {boom, ActionResponse::succeeded("up")},
         {{"app_name", "chrome"}},
         2,
         {500ms},
         {"ActionBus: Retrying action launch_app (attempt 1/2)"},
         {"Action execution failed: boom"},
         {{"launch_app", R"(DesktopControl({"app_name": "chrome"}))", "up", "1", std::nullopt,
           "500.0", "1"}},
         R"({"action_id":"launch_app","success":true,"error":null})"},
        {"failure without error text, empty args",
         {partial},
         {},
         3,
         {500ms, 1000ms},
         {"ActionBus: Retrying action launch_app (attempt 1/2)",
          "ActionBus: Retrying action launch_app (attempt 2/2)"},
         {"Action execution failed: Unknown error", "Action execution failed: Unknown error",
          "Action execution failed: Unknown error"},
         {{"launch_app", "DesktopControl({})", "partial", "0", std::nullopt, "1500.0", "3"}},
         R"({"action_id":"launch_app","success":false,"error":null})"},
    };
    for (const auto& c : cases) {
        vh::test::TestStore case_store;
        auto case_db = std::make_shared<Guarded<database::Database>>(case_store.open());
        auto case_raw = case_store.raw();
        vh::test::RecordingApp case_app;
        ActionBus case_bus(case_db, conversation, case_app.fakes.clock, seams());
        auto answers = std::make_shared<std::vector<ActionResponse>>(c.answers);
        auto handler = std::make_shared<ScriptedHandler>(
            [answers](const ActionRequest&, shell::AppHandle&) {
                ActionResponse next = answers->front();
                if (answers->size() > 1) answers->erase(answers->begin());
                return HandlerResult::ready(next);
            });
        case_bus.register_handler(ActionType::DesktopControl, handler);
        capture.clear();

        ActionRequest request = chrome_request();
        request.args = c.args;
        request.max_retries = 2;
        const auto response = case_bus.dispatch(request, case_app.handle());

        EXPECT_EQ(response, c.answers.back()) << c.name;
        EXPECT_EQ(handler->calls.load(), c.calls) << c.name;
        EXPECT_EQ(case_app.fakes.clock->waits(), c.pauses) << c.name;
        const auto out = capture.out_lines();
        EXPECT_EQ(std::vector<std::string>(out.begin() + 1, out.end()), c.retry_lines) << c.name;

        std::vector<std::string> failures;
        std::vector<std::string> retries;
        std::string complete;
        for (const auto& event : case_app.emits()) {
            if (event.name == "dev-log" && event.payload["level"] == "error") {
                failures.push_back(event.payload["message"].get<std::string>());
            }
            if (event.name == "action-retry") retries.push_back(event.payload.dump());
            if (event.name == "action-complete") complete = event.payload.dump();
        }
        EXPECT_EQ(failures, c.failure_entries) << c.name;
        ASSERT_EQ(retries.size(), c.retry_lines.size()) << c.name;
        for (std::size_t i = 0; i < retries.size(); ++i) {
            EXPECT_EQ(retries[i], R"({"action_id":"launch_app","attempt":)" +
                                      std::to_string(i + 1) + R"(,"max_retries":2})")
                << c.name;
        }
        EXPECT_EQ(complete, c.complete) << c.name;
        EXPECT_EQ(case_raw.rows("SELECT task_name, command, output, success, error_msg, "
                                "duration_ms, retries FROM task_executions"),
                  c.row)
            << c.name;
    }
}

TEST(ActionBusCounts, SaturateInsteadOfOverflowing) {
    using platform::Clock;
    EXPECT_EQ(retries_column(3), 3);
    EXPECT_EQ(retries_column(std::uint64_t{1} << 40), 2147483647);
    EXPECT_EQ(retry_pause(2), Clock::Duration(1000ms));
    EXPECT_EQ(retry_pause(std::uint64_t{1} << 62), Clock::Duration::max());
    const auto now = Clock::SteadyTime(std::chrono::hours(1000));
    EXPECT_EQ(saturating_deadline(now, Clock::Duration::max()), Clock::SteadyTime::max());
    EXPECT_EQ(deadline_after_seconds(now, std::numeric_limits<std::uint64_t>::max()),
              Clock::SteadyTime::max());
    EXPECT_EQ(deadline_after_seconds(now, 30), now + 30s);
}

TEST_F(DispatchTest, TheHandlerIsChosenByTypeThenPluginThenCategory) {
    struct Case {
        const char* name;
        bool desktop;
        bool plugin;
        bool poison;
        ActionType type;
        int desktop_calls;
        int plugin_calls;
        int fallback;
        std::string error;
    };
    const Case cases[] = {
        {"own handler, even failing", true, true, false, ActionType::DesktopControl, 1, 0, 0,
         "desktop failed"},
        {"plug-in serves the rest", false, true, false, ActionType::ScreenAnalysis, 0, 1, 0,
         "plugin failed"},
        {"category fallback", false, false, false, ActionType::ScreenAnalysis, 0, 0, 1,
         "fallback app"},
        {"poisoned table", true, true, true, ActionType::DesktopControl, 0, 0, 1,
         "fallback app"},
    };
    for (const auto& c : cases) {
        vh::test::RecordingApp case_app;
        fallback_calls = 0;
        ActionBus case_bus(db, conversation, case_app.fakes.clock, seams());
        auto desktop = answering(ActionResponse::failed("desktop failed"));
        auto plugin = answering(ActionResponse::failed("plugin failed"));
        if (c.desktop) case_bus.register_handler(ActionType::DesktopControl, desktop);
        if (c.plugin) case_bus.register_handler(ActionType::PluginExecution, plugin);
        if (c.poison) case_bus.poison_handlers_for_test();
        ActionRequest request = chrome_request();
        request.action_type = c.type;

        const auto response = case_bus.dispatch(request, case_app.handle());

        EXPECT_EQ(response.error, c.error) << c.name;
        EXPECT_EQ(desktop->calls.load(), c.desktop_calls) << c.name;
        EXPECT_EQ(plugin->calls.load(), c.plugin_calls) << c.name;
        EXPECT_EQ(fallback_calls.load(), c.fallback) << c.name;
        for (const auto& seen : plugin->seen()) EXPECT_EQ(seen.action_type, c.type) << c.name;
    }
}

TEST_F(DispatchTest, ASecondRegistrationReplacesTheFirst) {
    auto first = answering(ActionResponse::succeeded("first"));
    auto second = answering(ActionResponse::succeeded("second"));
    bus.register_handler(ActionType::DesktopControl, first);
    bus.register_handler(ActionType::DesktopControl, second);
    EXPECT_EQ(bus.dispatch(chrome_request(), app.handle()).output, "second");
    EXPECT_EQ(first->calls.load(), 0);
    const auto out = capture.out_lines();
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 2),
              (std::vector<std::string>{"ActionBus: Registering handler for DesktopControl",
                                        "ActionBus: Registering handler for DesktopControl"}));
}

TEST_F(DispatchTest, SevenHandlersRegisterInTypeOrder) {
    std::vector<std::string> expected;
    for (const ActionType type : kActionTypes) {
        bus.register_handler(type, answering(ActionResponse::succeeded("")));
        expected.push_back("ActionBus: Registering handler for " +
                           std::string(action_type_name(type)));
    }
    EXPECT_EQ(capture.out_lines(), expected);
    EXPECT_EQ(expected.back(), "ActionBus: Registering handler for GroqReasoning");
}

TEST_F(DispatchTest, OnlyPendingHandlersAreTimedOut) {
    struct Case {
        const char* name;
        std::optional<std::uint64_t> limit;
        std::shared_ptr<ScriptedHandler> handler;
        ActionType registered_as;
        std::string error;  // empty: success
        std::string duration_ms;
    };
    auto clock = app.fakes.clock;
    auto slow_ready = std::make_shared<ScriptedHandler>(
        [clock](const ActionRequest&, shell::AppHandle&) {
            clock->advance(5s);
            return HandlerResult::ready(ActionResponse::succeeded("slow"));
        });
    const Case cases[] = {
        {"ready at limit 0", 0, answering(ActionResponse::succeeded("ok")),
         ActionType::DesktopControl, "", "0.0"},
        {"ready taking 5 s at limit 1", 1, slow_ready, ActionType::DesktopControl, "", "5000.0"},
        {"pending at limit 0", 0, never_answering(), ActionType::DesktopControl,
         "Action timed out after 0 seconds", "0.0"},
        {"pending with the default limit", std::nullopt, never_answering(),
         ActionType::DesktopControl, "Action timed out after 30 seconds", "30000.0"},
        {"pending plug-in at limit 2", 2, never_answering(), ActionType::PluginExecution,
         "Plugin Action timed out after 2 seconds", "2000.0"},
    };
    for (const auto& c : cases) {
        ActionBus case_bus(db, conversation, clock, seams());
        case_bus.register_handler(c.registered_as, c.handler);
        ActionRequest request = chrome_request();
        request.action_id = c.name;
        request.timeout_seconds = c.limit;

        const auto response = case_bus.dispatch(request, app.handle());

        EXPECT_EQ(response.success, c.error.empty()) << c.name;
        EXPECT_EQ(response.error.value_or(""), c.error) << c.name;
        EXPECT_EQ(raw.scalar("SELECT duration_ms FROM task_executions WHERE task_name = '" +
                             std::string(c.name) + "'"),
                  c.duration_ms)
            << c.name;
    }
}

TEST_F(DispatchTest, AHugeLimitMeansNoLimitOnTheRealClock) {
    ActionBus real_bus(db, conversation, std::make_shared<platform::SystemClock>(), seams());
    auto answer = std::make_shared<PendingResponse>();
    std::promise<void> executed;
    auto handler = std::make_shared<ScriptedHandler>(
        [&executed, answer](const ActionRequest&, shell::AppHandle&) {
            executed.set_value();
            return HandlerResult::pending(answer);
        });
    real_bus.register_handler(ActionType::DesktopControl, handler);
    std::thread completer([&executed, answer] {
        executed.get_future().wait();
        answer->give(ActionResponse::succeeded("late but fine"));
    });
    ActionRequest request = chrome_request();
    request.timeout_seconds = std::numeric_limits<std::uint64_t>::max();
    const auto response = real_bus.dispatch(request, app.handle());
    completer.join();
    EXPECT_EQ(response, ActionResponse::succeeded("late but fine"));
}

TEST_F(DispatchTest, AnAbandonedJobRunsOnButItsResultGoesNowhere) {
    rt::Runtime pool(1, 2);
    ActionBus real_bus(db, conversation, std::make_shared<platform::SystemClock>(), seams());
    auto finished = std::make_shared<std::promise<void>>();
    auto finished_future = finished->get_future();
    auto handler = std::make_shared<ScriptedHandler>(
        [&pool, finished](const ActionRequest&, shell::AppHandle&) {
            auto answer = std::make_shared<PendingResponse>();
            (void)rt::spawn_blocking(pool, [finished, answer] {
                std::this_thread::sleep_for(2s);  // the slow outside work being abandoned
                answer->give(ActionResponse::succeeded("too late"));
                finished->set_value();
            });
            return HandlerResult::pending(answer);
        });
    real_bus.register_handler(ActionType::DesktopControl, handler);
    ActionRequest request = chrome_request();
    request.timeout_seconds = 1;

    const auto response = real_bus.dispatch(request, app.handle());
    EXPECT_EQ(response, ActionResponse::failed("Action timed out after 1 seconds"));
    const auto events_at_return = app.emits().size();

    ASSERT_EQ(finished_future.wait_for(30s), std::future_status::ready);
    pool.stop();
    EXPECT_EQ(raw.count("task_executions"), 1);
    EXPECT_EQ(app.emits().size(), events_at_return);
    EXPECT_EQ(handler->calls.load(), 1);
}

TEST_F(DispatchTest, AStopDuringAPendingWaitCancelsWithoutRecord) {
    std::stop_source stop;
    auto answer = std::make_shared<PendingResponse>();
    auto handler = std::make_shared<ScriptedHandler>(
        [&stop, answer](const ActionRequest&, shell::AppHandle&) {
            EXPECT_TRUE(current_stop_token() == stop.get_token());
            stop.request_stop();
            return HandlerResult::pending(answer);
        });
    bus.register_handler(ActionType::DesktopControl, handler);
    const auto before = app.fakes.clock->steady_now();

    const auto response = bus.dispatch(chrome_request(), app.handle(), stop.get_token());

    EXPECT_EQ(response, ActionResponse::failed("Action cancelled"));
    EXPECT_EQ(app.fakes.clock->steady_now(), before);  // the deadline was never reached
    EXPECT_EQ(raw.count("task_executions"), 0);
    EXPECT_EQ(raw.count("conversations"), 1);
    EXPECT_EQ(raw.count("conversation_history"), 1);
    EXPECT_EQ((*conversation->lock())->history.size(), 1U);
    EXPECT_EQ(action_events(), std::vector<std::string>{kChromeStart});
    EXPECT_FALSE(current_stop_token().stop_possible());
}

// The system clock, noting whether a wait ended before its deadline without being ready.
class PauseWatchingClock final : public platform::Clock {
public:
    SystemTime system_now() const override { return inner_.system_now(); }
    SteadyTime steady_now() const override { return inner_.steady_now(); }
    void sleep_for(Duration pause) override { inner_.sleep_for(pause); }
    void call_after(Duration delay, std::function<void()> fn) override {
        inner_.call_after(delay, std::move(fn));
    }
    bool wait_until(SteadyTime deadline, const std::function<bool()>& ready,
                    std::stop_token stop) override {
        if (!pause_began_flag.exchange(true)) pause_began.set_value();
        const bool done = inner_.wait_until(deadline, ready, stop);
        if (!done && inner_.steady_now() < deadline) cut_short = true;
        return done;
    }

    std::atomic<bool> cut_short{false};
    // Set when the first pause begins, so a stop can be sent while it runs.
    std::promise<void> pause_began;
    std::atomic<bool> pause_began_flag{false};

private:
    platform::SystemClock inner_;
};

TEST_F(DispatchTest, AStopDuringARetryPauseEndsAfterOneCall) {
    auto clock = std::make_shared<PauseWatchingClock>();
    ActionBus real_bus(db, conversation, clock, seams());
    std::stop_source stop;
    std::promise<void> first_call;
    auto handler = std::make_shared<ScriptedHandler>(
        [&first_call](const ActionRequest&, shell::AppHandle&) {
            first_call.set_value();  // a second call would throw and fail the test
            return HandlerResult::ready(ActionResponse::failed("boom"));
        });
    real_bus.register_handler(ActionType::DesktopControl, handler);
    // The stop is sent once the retry pause has begun: a stop sent earlier is seen by the
    // check before the pause, which is a different path.
    std::thread stopper([&] {
        clock->pause_began.get_future().wait();
        stop.request_stop();
    });
    ActionRequest request = chrome_request();
    request.max_retries = 5;
    const auto response = real_bus.dispatch(request, app.handle(), stop.get_token());
    stopper.join();
    EXPECT_EQ(response, ActionResponse::failed("Action cancelled"));
    EXPECT_EQ(handler->calls.load(), 1);
    // The stop ended the 500 ms pause itself, not a check after it.
    EXPECT_TRUE(clock->cut_short.load());
    EXPECT_EQ(raw.count("task_executions"), 0);
    for (const std::string& event : action_events()) {
        EXPECT_FALSE(event.starts_with("action-execution") || event.starts_with("action-complete"))
            << event;
    }
}

TEST_F(DispatchTest, PoisonedSharedStateSkipsOnlyItsOwnWrites) {
    bus.register_handler(ActionType::DesktopControl, answering(ActionResponse::succeeded("ok")));
    conversation->poison_for_test();
    EXPECT_TRUE(bus.dispatch(chrome_request(), app.handle()).success);
    conversation->clear_poison_for_test();
    EXPECT_TRUE((*conversation->lock())->history.empty());
    conversation->poison_for_test();
    EXPECT_EQ(raw.count("conversations"), 1);
    EXPECT_EQ(raw.count("task_executions"), 1);
    EXPECT_EQ(action_events().size(), 3U);

    db->poison_for_test();
    EXPECT_TRUE(bus.dispatch(chrome_request(), app.handle()).success);
    EXPECT_EQ(raw.count("conversations"), 1);
    EXPECT_EQ(raw.count("task_executions"), 1);
    EXPECT_EQ(action_events().size(), 6U);
    EXPECT_EQ(dev_entries().size(), 4U);
}

}  // namespace
}  // namespace vh::action_bus::test

namespace vh::action_bus::test {
namespace {

TEST_F(DispatchTest, TheHistoryKeepsTheLastFiftyTurnsAndCountsThemAll) {
    ActionBus storeless(nullptr, conversation, app.fakes.clock, seams());
    for (int i = 0; i < 51; ++i) {
        ActionRequest request = chrome_request();
        request.action_id = "step" + std::to_string(i);
        (void)storeless.dispatch(request, app.handle());
    }
    auto context = conversation->lock();
    ASSERT_TRUE(context);
    ASSERT_EQ((*context)->history.size(), 50U);
    EXPECT_EQ((*context)->history.front().text, "Executing action: DesktopControl - app:step1");
    EXPECT_EQ((*context)->history.back().text, "Executing action: DesktopControl - app:step50");
    EXPECT_EQ((*context)->turn_count, 51);
    EXPECT_EQ(fallback_calls.load(), 51);
}

}  // namespace
}  // namespace vh::action_bus::test
