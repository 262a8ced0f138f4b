#include "action_bus/desktop_control_handler.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/store_fixture.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_language_model.hpp"
#include "support/recording_app.hpp"

namespace vh::action_bus {
namespace {

using intelligence::health_monitor::HealthReport;
using namespace std::chrono_literals;

class DesktopHandlerTest : public ::testing::Test {
protected:
    // Fake autonomy services: scripted answers, counted calls.
    AutonomyServices fake_autonomy() {
        AutonomyServices autonomy;
        autonomy.continue_work = [this](const database::SharedDatabase&) {
            ++continue_calls;
            return continue_answer;
        };
        autonomy.capture_health_metrics = [this](database::Database&) {
            ++capture_calls;
            return report;
        };
        return autonomy;
    }

    DesktopControlHandler make_handler(AutonomyServices autonomy) {
        return DesktopControlHandler(db, make_category_services(app.fakes.platform()),
                                     std::move(autonomy));
    }

    static ActionRequest request(std::string category, std::string action_id,
                                 std::map<std::string, std::string> args = {}) {
        return {ActionType::DesktopControl, std::move(category), std::move(action_id),
                std::move(args), {}, {}};
    }

    ActionResponse run(DesktopControlHandler& on, const ActionRequest& r) {
        const auto result = on.execute(r, app.handle());
        EXPECT_TRUE(result.is_ready());
        return result.wait();
    }

    std::optional<std::string> stored_personality() {
        const auto rows = raw.rows("SELECT value FROM settings WHERE key = 'voice_personality'");
        if (rows.empty()) return std::nullopt;
        return rows.front().front();
    }

    test::TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());
    test::RawDb raw = store.raw();
    test::RecordingApp app;
    test::DiagCapture capture;
    Result<std::string> continue_answer = err("unset");
    HealthReport report{{}, 112.4, 0.4, 280, 120, 850};
    int continue_calls = 0;
    int capture_calls = 0;
    DesktopControlHandler handler = make_handler(fake_autonomy());
};

TEST_F(DesktopHandlerTest, SwitchPersonalityStoresTheValueAsGivenAndAnswersByIt) {
    const std::string assistant = "I am now in Assistant mode. Ready to help with your tasks.";
    struct Case {
        std::map<std::string, std::string> args;
        std::string stored;
        std::string reply;
    };
    const Case cases[] = {
        {{{"personality", "friendly"}}, "friendly",
         "Got it! I am now in friendly mode! \xF0\x9F\x98\x8A What's on your mind?"},
        {{{"personality", "Friendly"}}, "Friendly", assistant},
        {{{"personality", "pirate"}}, "pirate", assistant},
        {{{"personality", ""}}, "", assistant},
        {{}, "assistant", assistant},
        {{{"personality", "companion"}}, "companion",
         "I've switched to Companion mode. I'm here for you, let's work on this together."},
        {{{"personality", "professional"}}, "professional",
         "Switching to professional mode. System behavior optimized for technical precision."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(handler, request("system", "switch_personality", c.args)),
                  ActionResponse::succeeded(c.reply))
            << c.stored;
        EXPECT_EQ(stored_personality(), c.stored);
    }
}

TEST_F(DesktopHandlerTest, AFailedPersonalityWriteChangesNothing) {
    const auto failed =
        ActionResponse::failed("Failed to update personality in settings database.");
    ASSERT_EQ(run(handler, request("system", "switch_personality", {{"personality", "friendly"}})),
              ActionResponse::succeeded(
                  "Got it! I am now in friendly mode! \xF0\x9F\x98\x8A What's on your mind?"));

    raw.exec("CREATE TRIGGER refuse_settings BEFORE INSERT ON settings "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(run(handler, request("system", "switch_personality", {{"personality", "pirate"}})),
              failed);
    EXPECT_EQ(stored_personality(), "friendly");
    raw.exec("DROP TRIGGER refuse_settings");

    db->poison_for_test();
    EXPECT_EQ(run(handler, request("system", "switch_personality", {{"personality", "pirate"}})),
              failed);
    EXPECT_EQ(stored_personality(), "friendly");
}

TEST_F(DesktopHandlerTest, SystemHealthFormatsTheCapturedReport) {
    EXPECT_EQ(run(handler, request("system", "system_health")),
              ActionResponse::succeeded(
                  "Self-Monitoring Status:\n- CPU Load: 0.40%\n- Memory Allocation: 112.40 MB\n"
                  "- Wake Word Latency: 280.00 ms\n- Execution Latency: 120.00 ms\n"
                  "- Reasoning Latency: 850.00 ms\n- Summary: All systems nominal. CPU, RAM, and "
                  "latency performance targets are fully compliant."));
    report = HealthReport{{"A", "B"}, 2, 1, 3, 4, 5};
    const auto troubled = run(handler, request("system", "system_health"));
    ASSERT_TRUE(troubled.success);
    for (const char* part : {"- CPU Load: 1.00%\n", "- Memory Allocation: 2.00 MB\n",
                             "- Wake Word Latency: 3.00 ms\n", "- Execution Latency: 4.00 ms\n",
                             "- Reasoning Latency: 5.00 ms\n",
                             "- Summary: System is tracking some issues: A, B"}) {
        EXPECT_NE(troubled.output.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(capture_calls, 2);

    db->poison_for_test();
    EXPECT_EQ(run(handler, request("system", "system_health")),
              ActionResponse::failed("Failed to lock database"));
    EXPECT_EQ(capture_calls, 2);
}

TEST_F(DesktopHandlerTest, ContinueWorkPassesTheServicesTextOnUnchanged) {
    struct Case {
        Result<std::string> answer;
        ActionResponse response;
    };
    const Case cases[] = {
        {err("No previous work session found to continue."),
         ActionResponse::failed("No previous work session found to continue.")},
        {err("disk I/O error"), ActionResponse::failed("disk I/O error")},
        {std::string("Restored session: Opened file: a.rs"),
         ActionResponse::succeeded("Restored session: Opened file: a.rs")},
    };
    for (const Case& c : cases) {
        continue_answer = c.answer;
        EXPECT_EQ(run(handler, request("system", "continue_work")), c.response);
    }
    EXPECT_EQ(continue_calls, 3);
}

TEST_F(DesktopHandlerTest, ContinueWorkWithTheProgramsServices) {
    auto real = make_handler(make_autonomy_services(app.fakes.platform(), std::make_shared<test::FakeLanguageModelFactory>()));
    EXPECT_EQ(run(real, request("system", "continue_work")),
              ActionResponse::failed("No previous work session found to continue."));
    raw.exec("INSERT INTO workspace_sessions (session_name, project_name, project_path, "
             "open_apps, open_files, browser_tabs) VALUES ('Auto Session - shop', 'shop', "
             "'/w/shop', '[\"code\"]', '[]', '[]')");
    EXPECT_EQ(run(real, request("system", "continue_work")),
              ActionResponse::succeeded("Restored session: Opened VS Code for project: shop"));
    EXPECT_EQ(app.fakes.apps->calls(),
              (std::vector<platform::fake::AppsCall>{
                  {platform::fake::AppsCall::Kind::Start, "code", {"/w/shop"}}}));
    raw.exec("DROP TABLE workspace_sessions");
    EXPECT_EQ(run(real, request("system", "continue_work")),
              ActionResponse::failed("no such table: workspace_sessions"));
    db->poison_for_test();
    EXPECT_EQ(run(real, request("system", "continue_work")),
              ActionResponse::failed("Failed to lock database"));
}

TEST_F(DesktopHandlerTest, OtherVerbsGoToTheCategoryExecutors) {
    app.fakes.apps->script_lived({true});
    EXPECT_EQ(run(handler, request("app", "launch_app", {{"app_name", "notepad"}})),
              ActionResponse::succeeded("Successfully launched notepad"));
    EXPECT_EQ(app.fakes.clock->pauses(), std::vector<platform::Clock::Duration>{1000ms});

    struct Case {
        ActionRequest request;
        std::string error;
    };
    const Case cases[] = {
        {request("system", "volume_up"), "Unsupported system action: volume_up"},
        {request("system", "System_health"), "Unsupported system action: System_health"},
        {request("system", "switch_personality "),
         "Unsupported system action: switch_personality "},
        {request("Desktop", "resume"), "Unknown action category: Desktop"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(handler, c.request), ActionResponse::failed(c.error));
    EXPECT_EQ(continue_calls, 0);
    EXPECT_EQ(capture_calls, 0);
    EXPECT_EQ(stored_personality(), std::nullopt);
}

}  // namespace
}  // namespace vh::action_bus
