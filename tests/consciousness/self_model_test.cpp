// The self-model over a store file, fake machine facts and the process-wide screen context.

#include "consciousness/self_model.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "core/guarded.hpp"
#include "database/store_fixture.hpp"
#include "intelligence/session_manager.hpp"
#include "platform/fake/fake_platform.hpp"
#include "planner/planner_engine.hpp"
#include "screen_context_engine.hpp"

namespace vh::consciousness {
namespace {

using screen_context_engine::CONTEXT_CACHE;
using screen_context_engine::ScreenContext;

void set_screen(std::optional<ScreenContext> context) {
    auto cache = CONTEXT_CACHE().lock();
    ASSERT_TRUE(cache);
    **cache = std::move(context);
}

class SelfModel : public ::testing::Test {
protected:
    SelfModel() {
        state.db = db;
        state.planner = std::make_shared<planner::PlannerEngine>();
        fakes.machine_info->set_audio_input_present(true);
        fakes.machine_info->set_working_set_bytes(100 * 1024 * 1024);
        fakes.machine_info->set_process_cpu_percent(0.5);
        set_screen(std::nullopt);
    }
    ~SelfModel() override { set_screen(std::nullopt); }

    void with_store(const std::function<void(database::Database&)>& work) {
        auto guard = db->lock();
        ASSERT_TRUE(guard);
        work(**guard);
    }

    test::TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());
    test::RawDb raw = store.raw();
    app_state::AppState state;
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
};

TEST_F(SelfModel, IdleWithoutAPlanAndTheOpenStepsOfOne) {
    auto self = self_state::get_self_state(state, fakes.platform());
    EXPECT_EQ(self.active_goal, "Idle");
    EXPECT_TRUE(self.pending_tasks.empty());
    EXPECT_EQ(self.cpu_load, 0.5);
    EXPECT_EQ(self.ram_usage_mb, 100.0);
    EXPECT_EQ(self.health_score, 100);

    planner::Plan plan{"Ship it", {}};
    for (const char* status : {"Completed", "Running", "Pending", "Failed"}) {
        plan.steps.push_back({std::string("step ") + status, "", status, std::nullopt, std::nullopt});
    }
    state.planner->goal_manager.set_goal(plan);
    self = self_state::get_self_state(state, fakes.platform());
    EXPECT_EQ(self.active_goal, "Ship it");
    EXPECT_EQ(self.pending_tasks, (std::vector<std::string>{"step Running", "step Pending"}));
}

TEST_F(SelfModel, APoisonedStoreGivesTheFixedFiguresButTheScreenStillShows) {
    with_store([](database::Database& open_store) {
        ASSERT_TRUE(intelligence::session_manager::save_session(open_store, "s", "p", "/work/p", {},
                                                                {"a.cpp"}, {}));
        ASSERT_TRUE(open_store.record_learned_pattern("preferred_app", "editor", "code"));
        ASSERT_TRUE(open_store.add_correction("a", "b", std::nullopt));
    });
    set_screen(ScreenContext{"main.cpp - Code", "code.exe", std::nullopt, "clip", std::nullopt, "t"});
    db->poison_for_test();
    const Json current = get_current_state(state, fakes.platform());
    EXPECT_EQ(dump_compact(current),
              R"({"self_state":{"active_goal":"Idle","cpu_load":12.4,"health_score":98,)"
              R"("pending_tasks":[],"ram_usage_mb":112.4},"timeline":[],)"
              R"("user_state":{"focus_state":"Focused Work","predicted_habit":null,"user_name":"User"},)"
              R"("world_state":{"active_file":null,"active_folder":null,"browser_url":null,)"
              R"("clipboard_text":"clip","process_name":"code.exe","window_title":"main.cpp - Code"}})");
}

TEST_F(SelfModel, WithoutAScreenContextTheWorldIsUnknownAndTheUserIdle) {
    const auto world = world_state::get_world_state(state);
    EXPECT_EQ(world.window_title, "unknown");
    EXPECT_EQ(world.process_name, "unknown.exe");
    EXPECT_EQ(world.browser_url, std::nullopt);
    EXPECT_EQ(world.clipboard_text, std::nullopt);
    EXPECT_EQ(user_state::get_user_state(state).focus_state, "Idle");
}

TEST_F(SelfModel, FocusFollowsTheProcessNameWithCase) {
    const struct {
        const char* process;
        const char* focus;
    } cases[] = {{"code.exe", "Focused Work"}, {"Code.exe", "Active"}, {"studio64.exe", "Focused Work"}};
    for (const auto& c : cases) {
        set_screen(ScreenContext{"t", c.process, "https://x", std::nullopt, std::nullopt, "t"});
        EXPECT_EQ(user_state::get_user_state(state).focus_state, c.focus) << c.process;
    }
}

TEST_F(SelfModel, TheSessionGivesTheFolderAndAFileOnlyFromAnArrayOfTexts) {
    const struct {
        const char* open_files;
        std::optional<std::string> file;
    } cases[] = {{"[]", std::nullopt}, {"", std::nullopt}, {"x", std::nullopt},
                 {"[\"a.cpp\",\"b.cpp\"]", "a.cpp"}};
    for (const auto& c : cases) {
        raw.exec("DELETE FROM workspace_sessions");
        raw.exec(std::string("INSERT INTO workspace_sessions (session_name, project_name,"
                             " project_path, open_apps, open_files, browser_tabs) VALUES"
                             " ('s', 'p', '/work/p', '[]', '") + c.open_files + "', '[]')");
        const auto world = world_state::get_world_state(state);
        EXPECT_EQ(world.active_folder, "/work/p") << c.open_files;
        EXPECT_EQ(world.active_file, c.file) << c.open_files;
    }
}

TEST_F(SelfModel, TheTimelineIsNewestFirstAndTheNameIsConfigured) {
    for (int i = 0; i < 5; ++i) {
        raw.exec("INSERT INTO task_executions (task_name, command, output, success, timestamp)"
                 " VALUES ('x" + std::to_string(i) + "', 'c', 'o', " + std::to_string(i % 2) +
                 ", '2026-01-0" + std::to_string(i + 1) + " 10:00:00')");
    }
    for (int i = 0; i < 3; ++i) {
        raw.exec("INSERT INTO corrections (incorrect_input, corrected_input, timestamp) VALUES"
                 " ('opn chrome', 'open chrome', '2026-01-0" + std::to_string(2 * i + 1) +
                 " 10:00:00')");
    }
    const auto entries = timeline::get_recent_timeline(state);
    ASSERT_EQ(entries.size(), 8U);
    EXPECT_EQ(entries[0], (TimelineEntry{"2026-01-05 10:00:00", "Command", "Executed 'x4' - success: false"}));
    // A tie keeps executions before corrections.
    EXPECT_EQ(entries[1], (TimelineEntry{"2026-01-05 10:00:00", "Correction",
                                         "Correction: 'opn chrome' -> 'open chrome'"}));
    EXPECT_EQ(entries[2].description, "Executed 'x3' - success: true");
    for (std::size_t i = 1; i < entries.size(); ++i) {
        EXPECT_GE(entries[i - 1].timestamp, entries[i].timestamp);
    }

    EXPECT_EQ(user_state::get_user_state(state).user_name, "User");
    raw.exec("INSERT INTO settings (key, value) VALUES ('user_first_name', '  ')");
    EXPECT_EQ(user_state::get_user_state(state).user_name, "User");
    raw.exec("UPDATE settings SET value = 'Ada' WHERE key = 'user_first_name'");
    EXPECT_EQ(user_state::get_user_state(state).user_name, "Ada");
}

}  // namespace
}  // namespace vh::consciousness
