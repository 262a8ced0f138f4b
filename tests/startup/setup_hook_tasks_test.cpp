// The setup hook and the health and workspace tasks, over a recording application.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "background_tasks.hpp"
#include "core/guarded.hpp"
#include "database/store_fixture.hpp"
#include "environment_awareness/fake_snapshot_provider.hpp"
#include "ipc/events.hpp"
#include "ipc/ipc_test_app.hpp"
#include "pipeline/command_services.hpp"
#include "settings.hpp"
#include "setup_hook.hpp"
#include "support/diag_capture.hpp"
#include "support/temp_dir.hpp"
#include "voice/wake_word_service.hpp"

namespace vh::startup {
namespace {

using std::chrono::seconds;

class SetupHook : public ::testing::Test {
protected:
    SetupHook() {
        app.state->db = db;
        app.state->services = std::make_shared<pipeline::CommandServices>();
        app.state->services->snapshots = snapshots;
        app.fakes.env->set("XDG_CONFIG_HOME", (config / "config").string());
    }

    std::size_t dev_logs() {
        std::size_t count = 0;
        for (const auto& event : app.emits()) count += event.name == ipc::events::kDevLog;
        return count;
    }

    std::filesystem::path autostart_entry() const {
        return config / "config" / "autostart" / "vorn_halvex_os.desktop";
    }

    test::TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());
    test::RawDb raw = store.raw();
    std::shared_ptr<environment_awareness::fake::FakeSnapshotProvider> snapshots =
        std::make_shared<environment_awareness::fake::FakeSnapshotProvider>();
    ipc::test::IpcTestApp app;
    test::TempDir config{"vh-hook-"};
};

// The listener the hook starts looks for the microphone; the fake platform has none, so it says
// so and ends (and leaves the fake clock alone).
void expect_listener_started_and_ended(const test::DiagCapture& capture) {
    ASSERT_TRUE(voice::WakeWordService::wait_for_listeners_to_end(std::chrono::seconds(10)));
    const auto out = capture.out_lines();
    EXPECT_EQ(std::count(out.begin(), out.end(),
                         std::string("WakeWordService: Initializing audio device...")),
              1);
    const auto errors = capture.err_lines();
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                         std::string("WakeWordService error: No input audio device found.")),
              1);
}

TEST_F(SetupHook, StartsTheTasksRegistersStartAtLoginAndTheWakeWord) {
    test::DiagCapture capture;
    ASSERT_TRUE(setup_hook(app.handle()));
    ASSERT_FALSE(capture.out_lines().empty());
    EXPECT_EQ(capture.out_lines().front(), "VORN OS: Setting up background services...");
    expect_listener_started_and_ended(capture);
    EXPECT_TRUE(std::filesystem::exists(autostart_entry()));

    // Each task is seen at its own period: the tracker at 10 s, the health check at 300 s.
    snapshots->set_snapshot([] {
        auto snapshot = environment_awareness::no_foreground_window_snapshot();
        snapshot.active_window.process_name = "code.exe";
        return snapshot;
    }());
    app.fakes.machine_info->set_working_set_bytes(200 * 1024 * 1024);
    app.fakes.clock->advance(seconds(10));
    EXPECT_EQ(raw.count("behavior_logs"), 1);
    app.fakes.clock->advance(seconds(289));
    EXPECT_EQ(dev_logs(), 0U);
    app.fakes.clock->advance(seconds(1));
    EXPECT_EQ(dev_logs(), 1U);

    // A removal through the settings lasts until the next start.
    ASSERT_TRUE(settings::toggle_startup(false, *app.fakes.env));
    EXPECT_FALSE(std::filesystem::exists(autostart_entry()));
    ASSERT_TRUE(setup_hook(app.handle()));
    EXPECT_TRUE(std::filesystem::exists(autostart_entry()));
    EXPECT_TRUE(voice::WakeWordService::wait_for_listeners_to_end(std::chrono::seconds(10)));
}

TEST(SetupHookWithoutState, StillRegistersAndStartsTheWakeWord) {
    ipc::test::IpcTestApp bare(false);
    test::TempDir config{"vh-hook-"};
    bare.fakes.env->set("XDG_CONFIG_HOME", config.path().string());
    test::DiagCapture capture;
    ASSERT_TRUE(setup_hook(bare.handle()));
    expect_listener_started_and_ended(capture);
    EXPECT_TRUE(std::filesystem::exists(config / "autostart" / "vorn_halvex_os.desktop"));
}

TEST_F(SetupHook, HealthPassWarnsOnlyWithIssues) {
    {
        test::DiagCapture capture;
        background_tasks::health_pass(app.handle(), db);
        EXPECT_TRUE(capture.err_lines().empty());
        EXPECT_EQ(dev_logs(), 0U);
    }
    app.fakes.machine_info->set_working_set_bytes(200 * 1024 * 1024);
    app.fakes.machine_info->set_process_cpu_percent(2.0);
    test::DiagCapture capture;
    background_tasks::health_pass(app.handle(), db);
    const std::string issues =
        "RAM usage is high: 200.00 MB (target < 150MB); CPU usage is high: 2.00% (target < 1.0% idle)";
    EXPECT_EQ(capture.err_lines(), std::vector<std::string>{
                                       "HealthMonitor: WARNING: System health issues detected: " + issues});
    const auto events = app.emits();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].name, ipc::events::kDevLog);
    EXPECT_EQ(events[0].payload["tab"], "System Health");
    EXPECT_EQ(events[0].payload["level"], "warn");
    EXPECT_EQ(events[0].payload["message"], "System health issues: " + issues);

    db->poison_for_test();
    background_tasks::health_pass(app.handle(), db);
    EXPECT_EQ(app.emits().size(), 1U);
}

TEST_F(SetupHook, TheWorkspaceTaskSavesACheckpointAfterAMinute) {
    test::TempDir project{"vh-project-"};
    project.write("package.json", "{}");
    auto snapshot = environment_awareness::no_foreground_window_snapshot();
    snapshot.active_window.process_name = "code.exe";
    snapshot.file.active_folder = project.path().string();
    snapshots->set_snapshot(snapshot);
    auto task = background_tasks::start_workspace_task(app.handle(), app.state);
    app.fakes.clock->advance(seconds(59));
    EXPECT_EQ(raw.count("workspace_sessions"), 0);
    app.fakes.clock->advance(seconds(1));
    EXPECT_EQ(raw.count("workspace_sessions"), 1);
    task.stop();
}

}  // namespace
}  // namespace vh::startup
