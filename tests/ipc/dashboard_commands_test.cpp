// The dashboard commands through the IPC dispatcher, over a store file and fake machine facts.

#include "ipc/dashboard_commands.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/guarded.hpp"
#include "database/store_fixture.hpp"
#include "ipc/command_registry.hpp"
#include "ipc/ipc_test_app.hpp"
#include "support/diag_capture.hpp"

namespace vh::ipc {
namespace {

class DashboardCommands : public ::testing::Test {
protected:
    DashboardCommands() {
        app.state->db = db;
        app.fakes.machine_info->set_audio_input_present(true);
    }

    Result<OrderedJson> call(const std::string& name) {
        auto outcome = app.call(registry, name, Json::object());
        if (!outcome.handled) return err("not handled");
        if (!outcome.answer) return err("no answer");
        return *outcome.answer;
    }

    std::string call_text(const std::string& name) {
        const auto answer = call(name);
        return answer ? dump_compact(*answer) : "error: " + answer.error();
    }

    vh::test::TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());
    vh::test::RawDb raw = store.raw();
    test::IpcTestApp app;
    CommandRegistry registry = make_command_registry();
};

TEST_F(DashboardCommands, SystemStatsFromTheHealthReportOrFixedWhenPoisoned) {
    raw.exec("INSERT INTO performance_metrics (metric_name, value_ms) VALUES ('action_execution', 600)");
    app.fakes.machine_info->set_working_set_bytes(64 * 1024 * 1024);
    app.fakes.machine_info->set_process_cpu_percent(0.25);
    EXPECT_EQ(call_text("get_system_stats"),
              R"j({"action_latency_ms":600.0,"cpu_usage":0.25,"groq_latency_ms":850.0,)j"
              R"j("issues":["Action execution is slow: 600.00 ms (target < 200ms)"],)j"
              R"j("latency_ms":280.0,"ram_usage":64.0,"unmeasured_latencies":["wake_word","groq"]})j");
    db->poison_for_test();
    EXPECT_EQ(call_text("get_system_stats"),
              R"({"action_latency_ms":120.0,"cpu_usage":0.8,"groq_latency_ms":850.0,)"
              R"("issues":[],"latency_ms":280.0,"ram_usage":112.4,)"
              R"("unmeasured_latencies":["wake_word","action","groq"]})");
}

TEST_F(DashboardCommands, SelfDiagnosticsOrTheFixedOfflineReport) {
    EXPECT_EQ(call_text("get_self_diagnostics"),
              R"({"health_score":100,"voice_subsystem":"Online","wakeword_subsystem":"Online",)"
              R"("memory_subsystem":"Online","automation_subsystem":"Online",)"
              R"("plugin_subsystem":"Online","failures":[]})");
    db->poison_for_test();
    EXPECT_EQ(call_text("get_self_diagnostics"),
              R"({"health_score":0,"voice_subsystem":"Offline","wakeword_subsystem":"Offline",)"
              R"("memory_subsystem":"Offline","automation_subsystem":"Offline",)"
              R"("plugin_subsystem":"Offline","failures":["Failed to lock database for diagnostics"]})");
}

TEST_F(DashboardCommands, MissionControlHasItsMembers) {
    auto& machine = *app.fakes.machine_info;
    machine.set_memory_in_use_percent(47.25);
    machine.set_system_cpu_percent(20.0);
    machine.set_system_disk_free_bytes(16'160'000'000);
    machine.set_battery_capacity(platform::BatteryCapacity{50000, 40000});
    machine.set_working_set_bytes(67'527'475);  // 64.4 MiB
    raw.exec("INSERT INTO self_improvement_stats (command_name, success_count, fail_count)"
             " VALUES ('open a', 3, 1), ('open b', 0, 0)");
    raw.exec("INSERT INTO corrections (incorrect_input, corrected_input) VALUES ('a', 'b')");
    raw.exec("INSERT INTO learned_patterns (pattern_type, key_name, val_name, confidence)"
             " VALUES ('preferred_app', 'browser', 'Firefox', 0.3)");
    app.state->agent_activity = std::make_shared<Guarded<app_state::AgentActivity>>(
        app_state::AgentActivity{{"research", "idle"}});
    const auto data = call("get_mission_control_data");
    ASSERT_TRUE(data) << data.error();
    EXPECT_EQ(dump_compact(*data),
              R"({"action_latency":120.0,"active_goal":"No Active Goal",)"
              R"("agent_activity":{"research":"idle"},"battery_health":80.0,)"
              R"("corrections_count":1,"disk_free":15.1,"edges_count":3,"groq_latency":850.0,)"
              R"("habits":[{"confidence":0.3,"key":"browser","value":"Firefox"}],)"
              R"("health_score":100,"nodes_count":0,"process_memory":64.4,"stt_latency":280.0,)"
              R"("success_rate":75.0,"system_cpu":20.0,"system_memory":47.3,)"
              R"("unmeasured_latencies":["wake_word","action","groq"]})");
}

TEST_F(DashboardCommands, MissionControlFallbacks) {
    app.fakes.machine_info->set_audio_input_present(false);
    app.fakes.machine_info->set_working_set_bytes(std::nullopt);
    raw.exec("DROP TABLE corrections");
    const auto data = call("get_mission_control_data");
    ASSERT_TRUE(data) << data.error();
    EXPECT_TRUE((*data)["process_memory"].is_null());
    EXPECT_EQ((*data)["system_memory"], 54.2);
    EXPECT_EQ((*data)["system_cpu"], 12.4);
    EXPECT_EQ((*data)["disk_free"], 145.6);
    EXPECT_EQ((*data)["battery_health"], 98.0);
    EXPECT_EQ((*data)["success_rate"], 100.0);
    EXPECT_EQ((*data)["corrections_count"], 0);
    EXPECT_EQ((*data)["edges_count"], 3);
    EXPECT_EQ((*data)["health_score"], 60);  // no microphone, no corrections table
    db->poison_for_test();
    EXPECT_EQ(call_text("get_mission_control_data"),
              "error: poisoned lock: another task failed inside");
}

TEST_F(DashboardCommands, MissionControlCountsEveryEdgeAndOutcome) {
    // An edge without metadata and an outcome row without a command name cannot be read out
    // as records; the counts still take them in.
    raw.exec("INSERT INTO edges (from_id, to_id, relation) VALUES ('user', 'chrome', 'Opens')");
    raw.exec("INSERT INTO self_improvement_stats (command_name, success_count, fail_count)"
             " VALUES ('open a', 1, 0), (NULL, 0, 3)");
    auto data = call("get_mission_control_data");
    ASSERT_TRUE(data) << data.error();
    EXPECT_EQ((*data)["edges_count"], 4);
    EXPECT_EQ((*data)["success_rate"], 25.0);

    raw.exec("DROP TABLE edges");
    raw.exec("DROP TABLE self_improvement_stats");
    data = call("get_mission_control_data");
    ASSERT_TRUE(data) << data.error();
    EXPECT_EQ((*data)["edges_count"], 0);
    EXPECT_EQ((*data)["success_rate"], 100.0);
}

TEST(RunPsCmd, ReadsTheMachineForEachQuery) {
    auto fakes = platform::fake::make_fake_platform();
    const auto view = fakes.platform();
    EXPECT_EQ(run_ps_cmd(view, kMemoryUseQuery), std::nullopt);
    fakes.machine_info->set_memory_in_use_percent(47.25);
    fakes.machine_info->set_system_cpu_percent(20.34);
    fakes.machine_info->set_system_disk_free_bytes(16'106'127'360);
    EXPECT_EQ(run_ps_cmd(view, kMemoryUseQuery), 47.3);
    EXPECT_EQ(run_ps_cmd(view, kProcessorLoadQuery), 20.3);
    EXPECT_EQ(run_ps_cmd(view, kFreeDiskQuery), 15.0);
    EXPECT_EQ(run_ps_cmd(view, "Get-Date"), std::nullopt);
}

TEST_F(DashboardCommands, SeedTestMeetingAddsAMeetingEachTime) {
    vh::test::DiagCapture capture;
    for (int i = 0; i < 2; ++i) {
        const auto seeded = call("seed_test_meeting");
        ASSERT_TRUE(seeded) << seeded.error();
        EXPECT_TRUE(seeded->is_null());
    }
    EXPECT_EQ(raw.count("calendar_events"), 2);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM calendar_events WHERE title = "
                         "'Sprint Planning & Code Review' AND ABS(strftime('%s', start_time) - "
                         "strftime('%s', 'now') - 900) <= 5"),
              "2");
    EXPECT_EQ(capture.out_lines(),
              (std::vector<std::string>(2, "ProactiveAssistant: Seeded test meeting in 15 minutes.")));
    db->poison_for_test();
    EXPECT_EQ(call_text("seed_test_meeting"), "error: poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace vh::ipc
