#include "planner/task_planner.hpp"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "database/store_fixture.hpp"
#include "planner/planner_engine.hpp"
#include "support/diag_capture.hpp"
#include "support/recording_app.hpp"

namespace vh::planner {
namespace {

using task_planner::TaskPlanner;

Plan generic_plan(const std::string& goal) {
    return Plan{goal,
                {{"Analyze Prerequisites", "Check system requirements and dependencies",
                  "Pending", std::nullopt, std::nullopt},
                 {"Execute Goal Command", "Run the target action", "Pending", std::nullopt,
                  std::nullopt},
                 {"Verify Outcome", "Perform validation tests", "Pending", std::nullopt,
                  std::nullopt}}};
}

// Polls until `done` holds, for at most five seconds.
bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(TaskPlanner, EveryGoalGetsTheGenericPlanWithTheGoalUnchanged) {
    const std::string goals[] = {"set up  a flutter project", "Install Flutter app", " x ", ""};
    for (const std::string& goal : goals) {
        test::DiagCapture capture;
        EXPECT_EQ(TaskPlanner::plan_goal_with(intelligence::GroqSettings{"sk", "m", "b"}, goal),
                  generic_plan(goal));
        EXPECT_EQ(capture.out_lines(),
                  (std::vector<std::string>{"TaskPlanner: Creating plan for goal: '" + goal + "'",
                                            "TaskPlanner: Falling back to rule-based planning."}));
    }
}

TEST(TaskPlanner, PlanGoalReadsTheStoreAndPlansTheSame) {
    test::TestStore store;
    auto db = store.open();
    ASSERT_TRUE(db.set_setting("groq_api_key", "sk"));
    test::DiagCapture capture;
    EXPECT_EQ(TaskPlanner::plan_goal(db, "check my git setup"), generic_plan("check my git setup"));
    EXPECT_EQ(capture.out_lines().size(), 2U);
}

TEST(PlannerEngine, ExecutePlanMakesThePlanActiveAndShowsItPending) {
    test::RecordingApp app;
    test::DiagCapture capture;
    PlannerEngine engine;
    engine.execute_plan(generic_plan("g"), app.handle());
    EXPECT_EQ(engine.get_active_plan(), generic_plan("g"));

    const std::string err_line =
        "PlannerEngine: Running plan steps is not available yet; the plan stays pending.";
    ASSERT_TRUE(eventually([&] { return capture.err_lines().size() == 1; }));
    EXPECT_EQ(capture.err_lines(), std::vector<std::string>{err_line});
    const auto emits = app.emits();
    ASSERT_EQ(emits.size(), 1U);
    EXPECT_EQ(emits[0].name, "planner-update");
    EXPECT_EQ(emits[0].payload.dump(),
              R"({"goal":"g","steps":[)"
              R"({"name":"Analyze Prerequisites","description":"Check system requirements and )"
              R"(dependencies","status":"Pending","exec_cmd":null,"verify_cmd":null},)"
              R"({"name":"Execute Goal Command","description":"Run the target action",)"
              R"("status":"Pending","exec_cmd":null,"verify_cmd":null},)"
              R"({"name":"Verify Outcome","description":"Perform validation tests",)"
              R"("status":"Pending","exec_cmd":null,"verify_cmd":null}]})");
}

}  // namespace
}  // namespace vh::planner
