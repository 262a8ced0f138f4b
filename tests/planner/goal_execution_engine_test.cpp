#include "planner/goal_execution_engine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "planner/goal_command.hpp"
#include "planner/goal_rig.hpp"
#include "planner/plan_approval_command.hpp"
#include "planner/plan_step_loop.hpp"

namespace vh::planner {
namespace {

using platform::fake::finished;

constexpr const char* kLaunchLine =
    "GoalExecutionEngine: Launching Downloads folder cleanup workflow.";

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The presence names of the recorded "presence-state-change" events, in order.
std::vector<std::string> presence_events(test::GoalRig& rig) {
    std::vector<std::string> names;
    for (const auto& event : rig.emits()) {
        if (event.name == "presence-state-change") {
            names.push_back(event.payload["state"].get<std::string>());
        }
    }
    return names;
}

void set_key(test::GoalRig& rig) {
    auto db = rig.state->db->lock();
    ASSERT_TRUE(db);
    ASSERT_TRUE((*db)->set_setting("groq_api_key", "sk-test"));
}

TEST(GoalExecutionEngine, DownloadsGoalsGoToTheCleanUpAndOthersArePlanned) {
    struct Case {
        const char* goal;
        bool cleanup;
    };
    const Case cases[] = {
        {"Clean my Downloads folder", true}, {"organize downloads", true},
        {"clear the downloads", true},       {"unclean DOWNLOADS", true},
        {"clean my desktop", false},         {"open downloads", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goal);
        EXPECT_EQ(is_downloads_goal(c.goal), c.cleanup);
        test::GoalRig rig;  // no Downloads folder: the clean-up fails at once
        const auto result = rig.engine().execute_goal(c.goal, rig.state->db);
        const auto out = rig.capture.out_lines();
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0], "GoalExecutionEngine: Planning outcome goal: '" +
                              std::string(c.goal) + "'");
        EXPECT_EQ(has_line(out, kLaunchLine), c.cleanup);
        EXPECT_EQ(has_line(out, "TaskPlanner: Creating plan for goal: '" +
                                    std::string(c.goal) + "'"),
                  !c.cleanup);
        if (c.cleanup) {
            EXPECT_EQ(test::error_of(result), "Downloads folder path not found");
        } else {
            EXPECT_TRUE(result.has_value());
        }
    }
}

TEST(GoalExecutionEngine, TheCommandWorksWhileThePresenceSaysWorking) {
    test::GoalRig rig;
    const auto result = rig.trigger("g");
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_TRUE(result->get<std::string>().starts_with("# Goal Execution Summary: g\n\n"));
    EXPECT_EQ(presence_events(rig), (std::vector<std::string>{"Working", "Monitoring"}));
}

TEST(GoalExecutionEngine, APoisonedStoreFailsTheCommandAndThePresenceReturns) {
    test::GoalRig rig;
    rig.state->db->poison_for_test();
    EXPECT_EQ(test::error_of(rig.trigger("check git")),
              "poisoned lock: another task failed inside");
    EXPECT_EQ(presence_events(rig), (std::vector<std::string>{"Working", "Monitoring"}));
    EXPECT_TRUE(rig.fakes.command_shell->texts().empty());
}

TEST(GoalExecutionEngine, ABlankGoalIsRefusedBeforeAnythingHappens) {
    for (const char* goal : {"", "   ", "\t\u3000\n"}) {
        SCOPED_TRACE(goal);
        test::GoalRig rig;
        EXPECT_EQ(test::error_of(rig.trigger(goal)), "Goal must not be empty");
        EXPECT_TRUE(rig.emits().empty());
        EXPECT_TRUE(rig.capture.out_lines().empty());
        EXPECT_EQ(rig.store.raw().count("solutions"), 0);
        EXPECT_EQ(rig.store.raw().count("self_improvement_stats"), 0);
    }
}

TEST(GoalExecutionEngine, RunsTheModelsPlanAndStoresItsReport) {
    struct Case {
        const char* name;
        std::string goal;
        std::string reply;
        std::string report;
        std::vector<std::string> ran;
    };
    const std::string head = "# Goal Execution Summary: check git\n\n";
    const Case cases[] = {
        {"no steps", "g", "[]",
         "# Goal Execution Summary: g\n\n## Final Status\nOutcome: **NOT RUN**\n", {}},
        {"the second step fails its verification", "check git",
         R"([{"name":"A","description":"first","status":"Pending","exec_cmd":"git --version",)"
         R"("verify_cmd":"git config user.name"},)"
         R"({"name":"B","description":"second","status":"Pending","verify_cmd":"v"},)"
         R"({"name":"C","description":"third","status":"Pending","exec_cmd":"never"}])",
         head +
             "### Step: A\n* Description: first\n* Command: `git --version`\n"
             "* Output: Success\n* Verification: PASSED\n\n"
             "### Step: B\n* Description: second\n* Verification: FAILED\n\n"
             "## Final Status\nOutcome: **FAILED**\n",
         {"git --version", "git config user.name", "v"}},
        {"a failing command", "check git",
         R"([{"name":"A","description":"first","status":"Pending","exec_cmd":"bad",)"
         R"("verify_cmd":"v"}])",
         head +
             "### Step: A\n* Description: first\n* Command: `bad`\n"
             "* Error: Exit code 1. Stderr: boom\n"
             "* Verification: SKIPPED (Execution Failed)\n\n"
             "## Final Status\nOutcome: **FAILED**\n",
         {"bad"}},
        {"neither command", "check git",
         R"([{"name":"A","description":"first","status":"Pending","verify_cmd":""}])",
         head + "### Step: A\n* Description: first\n* Not run: no command\n\n"
                "## Final Status\nOutcome: **NOT RUN**\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::GoalRig rig;
        set_key(rig);
        rig.fakes.command_shell->add_rule("git --version", finished(0, "git version 2.39\n"));
        rig.fakes.command_shell->add_rule("git config user.name", finished(0, "me\n"));
        rig.fakes.command_shell->add_rule("v", finished(1));
        rig.fakes.command_shell->add_rule("bad", finished(1, "", "boom"));
        rig.models->model().push_reply(c.reply);
        // The planning query finds the store free.
        std::optional<bool> store_free;
        rig.models->model().set_hook([&rig, &store_free](std::string_view) {
            auto taken = std::make_shared<std::promise<bool>>();
            auto future = taken->get_future();
            std::thread([db = rig.state->db, taken] { taken->set_value(db->lock().has_value()); })
                .detach();
            store_free = future.wait_for(std::chrono::seconds(5)) == std::future_status::ready &&
                         future.get();
        });

        auto result = rig.engine().execute_goal(c.goal, rig.state->db);
        ASSERT_TRUE(result.has_value()) << result.error();
        if (!c.ran.empty()) {
            // A plan with commands waits for the user's yes, and nothing has run.
            EXPECT_TRUE(result->starts_with("The plan '" + c.goal + "' would run these commands:"))
                << *result;
            EXPECT_TRUE(rig.fakes.command_shell->texts().empty());
            EXPECT_EQ(rig.tasks->get_task_status(goal_task_id(c.goal)),
                      control::TaskStatus::Waiting);
            result = planner::approve_waiting_plan(rig.app->handle(), *rig.state);
        }
        EXPECT_EQ(*result, c.report);
        EXPECT_EQ(rig.fakes.command_shell->texts(), c.ran);
        EXPECT_EQ(store_free, true);

        const bool success = c.report.ends_with("**SUCCESS**\n");
        EXPECT_EQ(rig.rows("SELECT command_name, success_count, fail_count "
                           "FROM self_improvement_stats"),
                  (test::Rows{{c.goal, success ? "1" : "0", success ? "0" : "1"}}));
        // Only a success is kept as a way to solve something.
        const test::Rows solutions =
            success ? test::Rows{{c.goal, c.report, "goal_execution"}} : test::Rows{};
        EXPECT_EQ(rig.rows("SELECT error_pattern, solution_details, build_command FROM solutions"),
                  solutions);
    }
}

}  // namespace
}  // namespace vh::planner
