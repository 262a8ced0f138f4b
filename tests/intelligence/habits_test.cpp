// The behaviour log, the habit detector, the predictions, the tracker and the habit commands.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "core/guarded.hpp"
#include "database/behavior_records.hpp"
#include "database/store_fixture.hpp"
#include "environment_awareness/fake_snapshot_provider.hpp"
#include "intelligence/behavior_model.hpp"
#include "intelligence/habit_engine.hpp"
#include "intelligence/pattern_detector.hpp"
#include "ipc/command_registry.hpp"
#include "ipc/ipc_test_app.hpp"
#include "pipeline/command_services.hpp"
#include "support/diag_capture.hpp"

namespace vh::intelligence {
namespace {

using database::UserHabit;

// Stored timestamps read as they are (UTC as local time).
std::optional<std::string> as_stored(std::string_view utc) { return std::string(utc); }

class HabitStore : public test::OpenStoreTest {
protected:
    void log(const std::string& stamp, const std::string& process,
             std::optional<std::string> url = std::nullopt) {
        std::optional<std::string_view> url_view;
        if (url) url_view = *url;
        ASSERT_TRUE(database::log_behavior_with_timestamp(
            db, {process, "title", url_view, std::nullopt, std::nullopt}, stamp));
    }

    std::vector<UserHabit> habits() {
        auto all = database::get_all_habits(db);
        if (!all) throw std::runtime_error(all.error());
        std::sort(all->begin(), all->end(), [](const UserHabit& a, const UserHabit& b) {
            return std::tie(b.confidence, a.habit_type, a.target, a.hour) <
                   std::tie(a.confidence, b.habit_type, b.target, b.hour);
        });
        return *all;
    }

    Result<void> sweep() { return pattern_detector::detect_patterns(db, as_stored); }
};

TEST_F(HabitStore, AKeyOnTwoOfFiveDaysIsAHabitOneOfThreeIsNot) {
    for (int day = 1; day <= 5; ++day) log("2026-03-0" + std::to_string(day) + " 09:15:00", "x.exe");
    log("2026-03-01 10:00:00", "code.exe");
    log("2026-03-02 10:30:00", "code.exe");
    log("2026-03-01 11:00:00", "rare.exe");
    ASSERT_TRUE(sweep());
    EXPECT_EQ(habits(), (std::vector<UserHabit>{{"app_launch", "x.exe", 9, 1.0},
                                                {"app_launch", "code.exe", 10, 0.4}}));

    raw.exec("DELETE FROM behavior_logs");
    for (int day = 1; day <= 3; ++day) log("2026-04-0" + std::to_string(day) + " 09:00:00", "unknown.exe");
    log("2026-04-01 08:00:00", "once.exe");
    for (int i = 0; i < 4; ++i) log("2026-04-02 08:0" + std::to_string(i) + ":00", "vorn_halvex_os");
    ASSERT_TRUE(sweep());
    // Days with only excluded processes still count: once.exe is 1 of 3.
    EXPECT_TRUE(habits().empty());
}

TEST_F(HabitStore, ManyRowsOnOneDayAreOneDayAndARowMayGiveTwoKeys) {
    test::DiagCapture capture;
    for (int i = 0; i < 4; ++i) log("2026-03-01 09:0" + std::to_string(i) + ":00", "code.exe");
    log("2026-03-01 14:00:00", "firefox", "https://example.com/");
    ASSERT_TRUE(sweep());
    EXPECT_EQ(habits(), (std::vector<UserHabit>{{"app_launch", "code.exe", 9, 1.0},
                                                {"app_launch", "firefox", 14, 1.0},
                                                {"browser_visit", "https://example.com/", 14, 1.0}}));
    EXPECT_EQ(raw.count("user_habits"), 3);
    const auto lines = capture.out_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "PatternDetector: Detected habit 'code.exe' [app_launch] at hour 9 "
                         "(confidence: 1.00)"),
              1);
}

TEST(BrowserTarget, SearchTextIsDecodedOnlyForBlanksAndLowerCased) {
    const struct {
        const char* url;
        const char* target;
    } cases[] = {
        {"https://www.google.com/search?q=Best+Coffee%20Shops&x=1", "search:best coffee shops"},
        {"https://www.google.com/search?q=C%2B%2B+tips", "search:c%2b%2b tips"},
        {"https://e.com/x?aq=1&search?q=y", "search:1"},
        {"https://Example.com/Page", "https://Example.com/Page"},
    };
    for (const auto& c : cases) EXPECT_EQ(pattern_detector::browser_target(c.url), c.target);
}

TEST_F(HabitStore, TimestampsAreTakenInLocalTime) {
    log("2026-03-01 23:30:00", "late.exe");
    log("garbage-but-long!", "odd.exe");
    const auto plus_two_hours = [](std::string_view utc) -> std::optional<std::string> {
        if (utc == "2026-03-01 23:30:00") return std::string("2026-03-02 01:30:00");
        return std::nullopt;
    };
    ASSERT_TRUE(pattern_detector::detect_patterns(db, plus_two_hours));
    // Two days observed ("2026-03-02" and "garbage-bu"); the odd row's hour does not parse.
    EXPECT_EQ(habits(), (std::vector<UserHabit>{{"app_launch", "late.exe", 1, 0.5}}));
    EXPECT_EQ(pattern_detector::system_local_time("2026-03-01 23:30"), std::nullopt);
    EXPECT_TRUE(pattern_detector::system_local_time("2026-03-01 23:30:00").has_value());
}

TEST_F(HabitStore, AnEmptyLogOrAFailedInsertKeepsTheOldHabits) {
    ASSERT_TRUE(database::add_user_habit(db, {"app_launch", "old.exe", 7, 0.9}));
    ASSERT_TRUE(sweep());
    EXPECT_EQ(habits(), (std::vector<UserHabit>{{"app_launch", "old.exe", 7, 0.9}}));

    log("2026-03-01 09:00:00", "new.exe");
    raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON user_habits BEGIN SELECT RAISE(ABORT, 'full'); END");
    const auto failed = sweep();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "full");
    EXPECT_EQ(habits(), (std::vector<UserHabit>{{"app_launch", "old.exe", 7, 0.9}}));
}

TEST_F(HabitStore, PredictionsAskTheHourAndItsNeighboursWrappingAtMidnight) {
    for (int hour : {22, 23, 0, 1, 2}) {
        ASSERT_TRUE(database::add_user_habit(db, {"app_launch", "h" + std::to_string(hour), hour,
                                                  0.4 + hour / 100.0}));
    }
    const auto hours_of = [&](int hour) {
        std::vector<int> hours;
        const auto predicted = behavior_model::predict_next_action(db, hour);
        if (!predicted) return hours;
        for (const auto& habit : *predicted) hours.push_back(habit.hour);
        return hours;
    };
    EXPECT_EQ(hours_of(0), (std::vector<int>{23, 1, 0}));   // most confident first
    EXPECT_EQ(hours_of(23), (std::vector<int>{23, 22, 0}));
}

class HabitCommands : public ::testing::Test {
protected:
    HabitCommands() {
        app.state->db = db;
        app.state->services = std::make_shared<pipeline::CommandServices>();
        app.state->services->snapshots = snapshots;
    }

    Result<OrderedJson> call(const std::string& name) {
        auto outcome = app.call(registry, name, Json::object());
        if (!outcome.handled) return err("not handled");
        if (!outcome.answer) return err("no answer");
        return *outcome.answer;
    }

    void show(const std::string& process, const std::string& title) {
        auto snapshot = environment_awareness::no_foreground_window_snapshot();
        snapshot.active_window.process_name = process;
        snapshot.active_window.title = title;
        snapshots->set_snapshot(snapshot);
    }

    std::int64_t rows() { return raw.count("behavior_logs"); }

    test::TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());
    test::RawDb raw = store.raw();
    std::shared_ptr<environment_awareness::fake::FakeSnapshotProvider> snapshots =
        std::make_shared<environment_awareness::fake::FakeSnapshotProvider>();
    ipc::test::IpcTestApp app;
    ipc::CommandRegistry registry = ipc::make_command_registry();
};

TEST_F(HabitCommands, HabitsComeAsObjectsMostConfidentFirst) {
    {
        auto guard = db->lock();
        ASSERT_TRUE(database::add_user_habit(**guard, {"app_launch", "a.exe", 9, 0.5}));
        ASSERT_TRUE(database::add_user_habit(**guard, {"browser_visit", "search:x", 10, 0.75}));
    }
    const auto learned = call("get_learned_habits");
    ASSERT_TRUE(learned) << learned.error();
    EXPECT_EQ(dump_compact(*learned),
              R"([{"habit_type":"browser_visit","target":"search:x","hour":10,"confidence":0.75},)"
              R"({"habit_type":"app_launch","target":"a.exe","hour":9,"confidence":0.5}])");
    const auto back = database::user_habit_from_json(Json::parse(dump_compact((*learned)[0])));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (UserHabit{"browser_visit", "search:x", 10, 0.75}));
    EXPECT_TRUE(call("get_habit_predictions"));

    test::DiagCapture capture;
    const auto swept = call("trigger_habit_sweep");
    ASSERT_TRUE(swept) << swept.error();
    EXPECT_EQ(capture.out_lines(),
              std::vector<std::string>{"HabitEngine: Manual habit detection sweep completed."});

    db->poison_for_test();
    for (const char* name : {"get_learned_habits", "trigger_habit_sweep", "get_habit_predictions"}) {
        const auto answer = call(name);
        ASSERT_FALSE(answer) << name;
        EXPECT_EQ(answer.error(), "poisoned lock: another task failed inside");
    }
}

TEST_F(HabitCommands, AnUnchangedWindowIsLoggedOnceAMinute) {
    show("code.exe", "main.cpp");
    auto& clock = *app.fakes.clock;
    habit_engine::TrackerState state{{}, {}, clock.steady_now()};
    for (int pass = 0; pass < 30; ++pass) {  // five minutes of 10 s passes
        clock.advance(habit_engine::kTrackerPeriod);
        habit_engine::tracker_pass(app.handle(), state);
    }
    EXPECT_EQ(rows(), 5);
}

TEST_F(HabitCommands, EverySwitchIsLoggedAndTheAssistantNever) {
    auto& clock = *app.fakes.clock;
    habit_engine::TrackerState state{{}, {}, clock.steady_now()};
    const char* windows[] = {"a.exe", "b.exe", "a.exe", "b.exe"};
    for (const char* process : windows) {
        show(process, "t");
        clock.advance(habit_engine::kTrackerPeriod);
        habit_engine::tracker_pass(app.handle(), state);
    }
    EXPECT_EQ(rows(), 4);
    for (const char* process : {"unknown", "vorn_halvex_os", "vorn_halvex_os.exe"}) {
        show(process, "x");
        clock.advance(std::chrono::minutes(2));
        habit_engine::tracker_pass(app.handle(), state);
    }
    EXPECT_EQ(rows(), 4);
    show("unknown.exe", "x");
    habit_engine::tracker_pass(app.handle(), state);
    EXPECT_EQ(rows(), 5);
}

TEST_F(HabitCommands, AFailedInsertIsReportedAndTriedAgain) {
    auto& clock = *app.fakes.clock;
    habit_engine::TrackerState state{{}, {}, clock.steady_now()};
    show("code.exe", "t");
    raw.exec("ALTER TABLE behavior_logs RENAME TO behavior_logs_away");
    {
        test::DiagCapture capture;
        habit_engine::tracker_pass(app.handle(), state);
        ASSERT_EQ(capture.err_lines().size(), 1U);
        EXPECT_TRUE(capture.err_lines()[0].starts_with("HabitEngine: Failed to log behavior: "));
    }
    raw.exec("ALTER TABLE behavior_logs_away RENAME TO behavior_logs");
    clock.advance(habit_engine::kTrackerPeriod);
    habit_engine::tracker_pass(app.handle(), state);
    EXPECT_EQ(rows(), 1);
}

TEST(HabitTracker, WithoutManagedStateNothingIsLogged) {
    ipc::test::IpcTestApp bare(false);
    habit_engine::TrackerState state;
    habit_engine::tracker_pass(bare.handle(), state);
    EXPECT_TRUE(state.last_process.empty());
}

TEST_F(HabitCommands, TheTrackerRunsEveryTenSeconds) {
    show("code.exe", "t");
    auto task = habit_engine::start_tracker(app.handle());
    app.fakes.clock->advance(std::chrono::seconds(9));
    EXPECT_EQ(snapshots->captures(), 0);
    app.fakes.clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(snapshots->captures(), 1);
    EXPECT_EQ(rows(), 1);
    task.stop();
}

}  // namespace
}  // namespace vh::intelligence
