// The proactive monitor's passes over a store file, fake machine facts and scripted snapshots;
// what it says is read from the "proactive-suggestion" events.

#include "intelligence/proactive_assistant.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/guarded.hpp"
#include "database/behavior_records.hpp"
#include "database/store_fixture.hpp"
#include "environment_awareness/fake_snapshot_provider.hpp"
#include "ipc/events.hpp"
#include "ipc/ipc_test_app.hpp"
#include "pipeline/command_services.hpp"
#include "planner/planner_engine.hpp"
#include "support/temp_dir.hpp"

namespace vh::intelligence::proactive_assistant {
namespace {

class Monitor : public ::testing::Test {
protected:
    Monitor() {
        app.state->db = db;
        app.state->planner = std::make_shared<planner::PlannerEngine>();
        app.state->services = std::make_shared<pipeline::CommandServices>();
        app.state->services->snapshots = snapshots;
    }

    // The messages of the suggestions sent since the last call.
    std::vector<std::string> said() {
        std::vector<std::string> messages;
        const auto events = app.emits();
        for (std::size_t i = seen_; i < events.size(); ++i) {
            if (events[i].name == ipc::events::kProactiveSuggestion) {
                messages.push_back(events[i].payload["message"].get<std::string>());
            }
        }
        seen_ = events.size();
        return messages;
    }

    std::string last_payload() {
        const auto events = app.emits();
        return events.empty() ? "" : dump_compact(events.back().payload);
    }

    void show(const std::string& process, std::optional<std::string> folder = std::nullopt) {
        auto snapshot = environment_awareness::no_foreground_window_snapshot();
        snapshot.active_window.process_name = process;
        snapshot.file.active_folder = std::move(folder);
        snapshots->set_snapshot(snapshot);
    }

    int local_hour() {
        auto guard = db->lock();
        return *database::get_current_local_hour(**guard);
    }

    void add_habit(const std::string& type, const std::string& target, int hour, double confidence) {
        raw.exec("DELETE FROM user_habits");
        auto guard = db->lock();
        ASSERT_TRUE(database::add_user_habit(**guard, {type, target, hour, confidence}));
    }

    // Moves the monitor to a pass that runs the slow checks again.
    void to_slow_pass(ProactiveMonitor& monitor) {
        while (monitor.state().pass_count % 30 != 0) monitor.pass();
        monitor.pass();
    }

    test::TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());
    test::RawDb raw = store.raw();
    std::shared_ptr<environment_awareness::fake::FakeSnapshotProvider> snapshots =
        std::make_shared<environment_awareness::fake::FakeSnapshotProvider>();
    ipc::test::IpcTestApp app;
    test::TempDir home{"vh-monitor-home-"};
    std::size_t seen_ = 0;
};

TEST_F(Monitor, TheLoopPassesEveryThirtySecondsAndTheFirstPassIsSlow) {
    app.fakes.machine_info->set_memory_in_use_percent(95);
    auto task = start_proactive_loop(app.handle());
    app.fakes.clock->advance(std::chrono::seconds(29));
    EXPECT_TRUE(said().empty());
    app.fakes.clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(said(), std::vector<std::string>{
                          "System memory usage is very high at 95.0%. Consider closing inactive "
                          "applications."});
    task.stop();
}

TEST_F(Monitor, LowBatteryIsSaidOnceUntilItClears) {
    ProactiveMonitor monitor(app.handle(), home.path());
    const struct {
        std::optional<platform::PowerReading> reading;
        bool said;
    } steps[] = {{platform::PowerReading{15, false}, true}, {platform::PowerReading{14, false}, false},
                 {platform::PowerReading{18, false}, false}, {platform::PowerReading{21, false}, false},
                 {platform::PowerReading{15, false}, true},  {platform::PowerReading{10, true}, false},
                 {platform::PowerReading{16, false}, false}, {std::nullopt, false},
                 {platform::PowerReading{12, false}, true}};
    for (const auto& step : steps) {
        app.fakes.machine_info->set_power(step.reading);
        monitor.pass();
        EXPECT_EQ(said().size(), step.said ? 1U : 0U)
            << (step.reading ? step.reading->percent : -1);
    }
    monitor.pass();
    app.fakes.machine_info->set_power(platform::PowerReading{15, true});
    monitor.pass();
    app.fakes.machine_info->set_power(platform::PowerReading{15, false});
    monitor.pass();
    EXPECT_EQ(last_payload(),
              R"({"action":"none","message":"Your battery is low at 15 percent. Please plug in )"
              R"(your charger.","target":"","title":"Low Battery Alert","type":"warning"})");
}

TEST_F(Monitor, MeetingsAreSaidOnceInTheirOrder) {
    raw.exec("INSERT INTO calendar_events (title, start_time) VALUES"
             " ('Standup', datetime('now', '+5 minutes')), ('Review', datetime('now', '+10 minutes')),"
             " ('Later', datetime('now', '+2 hours'))");
    ProactiveMonitor monitor(app.handle(), home.path());
    monitor.pass();
    EXPECT_EQ(said(), (std::vector<std::string>{
                          "You have a meeting starting in 15 minutes: 'Standup'",
                          "You have a meeting starting in 15 minutes: 'Review'"}));
    const auto start = raw.scalar("SELECT start_time FROM calendar_events WHERE title = 'Review'");
    EXPECT_EQ(app.emits().back().payload["target"], *start);
    monitor.pass();
    EXPECT_TRUE(said().empty());
}

TEST_F(Monitor, HabitsAreSuggestedOncePerHourAndNotWhileInFront) {
    const int hour = local_hour();
    ProactiveMonitor monitor(app.handle(), home.path());
    add_habit("app_launch", "Code.exe", hour, 0.39);
    monitor.pass();
    EXPECT_TRUE(said().empty());

    add_habit("app_launch", "Code.exe", hour, 0.4);
    show("code.exe");
    monitor.pass();
    EXPECT_TRUE(said().empty());
    show("firefox");
    monitor.pass();
    EXPECT_EQ(said(), std::vector<std::string>{
                          "I notice you usually open Code.exe at this time. Should I do that for you?"});
    monitor.pass();
    EXPECT_TRUE(said().empty());
    add_habit("app_launch", "Code.exe", (hour + 1) % 24, 0.9);
    monitor.pass();
    EXPECT_EQ(said().size(), 1U);

    add_habit("browser_visit", "search:weather today", hour, 0.5);
    monitor.pass();
    EXPECT_EQ(said(), std::vector<std::string>{
                          "I notice you usually open search for 'weather today' at this time. "
                          "Should I do that for you?"});
    const auto payload = app.emits().back().payload;
    EXPECT_EQ(payload["action"], "browser_visit");
    EXPECT_EQ(payload["target"], "search:weather today");
    EXPECT_EQ(payload["type"], "habit");
}

TEST_F(Monitor, SlowChecksSayEachConditionOnceUntilItClears) {
    ProactiveMonitor monitor(app.handle(), home.path());
    auto& machine = *app.fakes.machine_info;
    for (int i = 0; i < 500; ++i) test::write_file(home / "Downloads" / ("f" + std::to_string(i)), "");
    machine.set_battery_capacity(platform::BatteryCapacity{100, 85});
    machine.set_system_disk_free_bytes(16'106'127'360);
    machine.set_memory_in_use_percent(90);
    monitor.pass();
    EXPECT_EQ(said(), (std::vector<std::string>{
                          "Your Downloads folder has 500 files. Consider running folder "
                          "organization to clean it up.",
                          "Your battery health is decreasing (currently at 85.0% of design "
                          "capacity). Consider checking system diagnostics.",
                          "Your C: drive has only 15.0 GB of free space left. Consider freeing up "
                          "some disk space.",
                          "System memory usage is very high at 90.0%. Consider closing inactive "
                          "applications."}));
    to_slow_pass(monitor);
    EXPECT_TRUE(said().empty());

    std::filesystem::remove(home / "Downloads" / "f0");
    machine.set_battery_capacity(platform::BatteryCapacity{100, 86});
    machine.set_system_disk_free_bytes(16'160'000'000);
    machine.set_memory_in_use_percent(89);
    to_slow_pass(monitor);
    EXPECT_TRUE(said().empty());
    const auto& state = monitor.state();
    EXPECT_FALSE(state.downloads_crowded || state.battery_worn || state.low_disk || state.high_memory);
}

TEST_F(Monitor, RepositoryWarningsNameTheProjectAndNeedAFolder) {
    ProactiveMonitor monitor(app.handle(), home.path());
    const auto repo = home / "proj\xff";
    std::filesystem::create_directories(repo / ".git");
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         app.fakes.clock->system_now().time_since_epoch()).count();
    app.fakes.process_runner->add_rule(
        "git", {.out = std::to_string(now - 3 * 86'400) + "\n"},
        platform::fake::args_contain("log"));
    std::string status;
    for (int i = 0; i < 10; ++i) status += " M f" + std::to_string(i) + "\n";
    app.fakes.process_runner->add_rule("git", {.out = status}, platform::fake::args_contain("status"));

    monitor.pass();  // no snapshot folder: git never runs
    EXPECT_TRUE(app.fakes.process_runner->calls().empty());

    show("code.exe", repo.string());
    to_slow_pass(monitor);
    EXPECT_EQ(said(), (std::vector<std::string>{
                          "You have not committed code in the 'active project' project for 3 days. "
                          "Consider committing your changes.",
                          "You have 10 uncommitted files in the 'active project' project. Consider "
                          "committing your changes."}));
    to_slow_pass(monitor);
    EXPECT_TRUE(said().empty());
}

TEST_F(Monitor, AFailedStepIsSaidOncePerGoalAndStep) {
    ProactiveMonitor monitor(app.handle(), home.path());
    const auto plan = [](const std::string& goal, const std::string& failed) {
        return planner::Plan{goal,
                             {{"a", "", "Completed", std::nullopt, std::nullopt},
                              {failed, "", "Failed", std::nullopt, std::nullopt}}};
    };
    app.state->planner->goal_manager.set_goal(plan("Build", "compile"));
    monitor.pass();
    EXPECT_EQ(said(), std::vector<std::string>{
                          "Step 'compile' of your goal 'Build' has failed. Let me know if you "
                          "would like me to help resolve this."});
    to_slow_pass(monitor);
    EXPECT_TRUE(said().empty());
    app.state->planner->goal_manager.set_goal(plan("Build", "link"));
    to_slow_pass(monitor);
    EXPECT_EQ(said().size(), 1U);
    app.state->planner->goal_manager.set_goal(plan("Ship", "link"));
    to_slow_pass(monitor);
    EXPECT_EQ(said().size(), 1U);
}

TEST_F(Monitor, APoisonedStoreSkipsMeetingsAndHabitsOnly) {
    raw.exec("INSERT INTO calendar_events (title, start_time) VALUES ('Standup', datetime('now', '+5 minutes'))");
    add_habit("app_launch", "x.exe", local_hour(), 1.0);
    app.fakes.machine_info->set_power(platform::PowerReading{5, false});
    db->poison_for_test();
    ProactiveMonitor monitor(app.handle(), home.path());
    monitor.pass();
    EXPECT_EQ(said(), std::vector<std::string>{
                          "Your battery is low at 5 percent. Please plug in your charger."});
}

TEST(MonitorWithoutState, OnlyCounts) {
    ipc::test::IpcTestApp bare(false);
    bare.fakes.machine_info->set_power(platform::PowerReading{5, false});
    ProactiveMonitor monitor(bare.handle());
    monitor.pass();
    monitor.pass();
    EXPECT_EQ(monitor.state().pass_count, 2);
    EXPECT_FALSE(monitor.state().low_battery);
    EXPECT_TRUE(bare.emits().empty());
}

}  // namespace
}  // namespace vh::intelligence::proactive_assistant
