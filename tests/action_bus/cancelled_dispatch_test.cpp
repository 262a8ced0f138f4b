// A launch stopped at any point of its dispatch: before the attempt, while the executor runs,
// in the launch's settle pause, in the launch's retry pause or in the bus's retry pause. Each
// answers "Action cancelled", leaves no execution row and no closing event, and starts nothing
// after the stop. The category executors run for real over the fake platform and the bus's fake
// clock, so every stop lands at a fixed virtual moment.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "action_bus/category_executors.hpp"
#include "bus_fixture.hpp"

namespace vh::action_bus::test {
namespace {

using namespace std::chrono_literals;
using platform::fake::AppsCall;

using CancelledDispatchTest = BusFixture;

// One dispatch's own application (fake platform and clock) and stop.
struct StoppedLaunch {
    std::size_t starts() { return app.fakes.apps->calls_of(AppsCall::Kind::Start).size(); }
    std::size_t checks() { return app.fakes.apps->calls_of(AppsCall::Kind::IsRunning).size(); }

    // Requests the stop and notes how many starts and checks had happened by then.
    void stop_now() {
        starts_at_stop = starts();
        checks_at_stop = checks();
        stop.request_stop();
    }

    // "name payload" of every event.
    std::vector<std::string> events() {
        std::vector<std::string> lines;
        for (const auto& event : app.emits()) {
            lines.push_back(event.name + " " + event.payload.dump());
        }
        return lines;
    }

    vh::test::RecordingApp app;
    std::stop_source stop;
    std::optional<std::size_t> starts_at_stop;
    std::optional<std::size_t> checks_at_stop;
};

TEST_F(CancelledDispatchTest, AStopAnywhereLeavesNoRecordNoClosingEventAndNoLaterStart) {
    struct Case {
        const char* name;
        // Scripts the fakes and arranges the stop (directly, at a start, or as a clock timer).
        std::function<void(StoppedLaunch&)> arrange;
        std::optional<std::uint64_t> max_retries;
        std::size_t starts;
    };
    const Case cases[] = {
        {"before the attempt", [](auto& t) { t.stop_now(); }, std::nullopt, 0},
        // The program starts and shows as running: the launch would succeed without the stop.
        {"during the handler",
         [](auto& t) {
             t.app.fakes.apps->set_running_default(true);
             t.app.fakes.apps->on_start([&t](std::string_view) { t.stop_now(); });
         },
         std::nullopt, 1},
        {"during the settle pause",
         [](auto& t) {
             t.app.fakes.apps->set_running_default(true);
             t.app.fakes.clock->call_after(500ms, [&t] { t.stop_now(); });
         },
         std::nullopt, 1},
        // Settle pause 0-1000 ms, check fails, retry pause 1000-1500 ms.
        {"during the launch's retry pause",
         [](auto& t) { t.app.fakes.clock->call_after(1250ms, [&t] { t.stop_now(); }); },
         std::nullopt, 1},
        // Four failed starts take 9 s of pauses; the bus's pause before its retry follows.
        {"during the bus's retry pause",
         [](auto& t) { t.app.fakes.clock->call_after(9250ms, [&t] { t.stop_now(); }); }, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoppedLaunch t;
        ActionBus bus(db, conversation, t.app.fakes.clock,
                      BusSeams{make_legacy_fallback(make_category_services(t.app.fakes.platform()))});
        c.arrange(t);
        ActionRequest request{
            ActionType::DesktopControl, "app", "launch_app", {{"app_name", "spotify"}}, {}, {}};
        request.max_retries = c.max_retries;

        const ActionResponse response = bus.dispatch(request, t.app.handle(), t.stop.get_token());

        EXPECT_EQ(response, ActionResponse::failed("Action cancelled"));
        EXPECT_EQ(raw.count("task_executions"), 0);
        for (const std::string& event : t.events()) {
            EXPECT_FALSE(event.starts_with("action-execution")) << event;
            EXPECT_FALSE(event.starts_with("action-complete")) << event;
        }
        ASSERT_TRUE(t.starts_at_stop.has_value());
        EXPECT_EQ(t.starts(), c.starts);
        EXPECT_EQ(t.starts(), *t.starts_at_stop);  // nothing started after the stop
        EXPECT_EQ(t.checks(), *t.checks_at_stop);  // and nothing checked
    }
}

}  // namespace
}  // namespace vh::action_bus::test
