#include "planner/task_planner.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/store_fixture.hpp"
#include "planner/planning_reply.hpp"
#include "planner/rule_plans.hpp"
#include "platform/fake/map_env.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_language_model.hpp"

namespace vh::planner {
namespace {

using task_planner::TaskPlanner;

std::vector<std::string> names(const std::vector<Step>& steps) {
    std::vector<std::string> out;
    for (const Step& step : steps) out.push_back(step.name);
    return out;
}

const std::vector<std::string> kGeneric = {"Analyze Prerequisites", "Execute Goal Command",
                                           "Verify Outcome"};
const std::vector<std::string> kPython = {"Check Python Installation", "Check Pip Package Manager",
                                          "Verify Virtual Environment Package"};
const std::vector<std::string> kGit = {"Check Git Installation", "Verify Git Config Username",
                                       "Verify Git Config Email"};
const std::vector<std::string> kRust = {"Check Rustc Compiler", "Check Cargo Package Manager",
                                        "Check Rustup manager"};
const std::vector<std::string> kWebview = {"Check Node.js Installation", "Check Rustc Compiler",
                                           "Check Webview CLI"};

const char* kThreeSteps =
    R"([{"name":"Check Git Installation","description":"d","status":"Pending",)"
    R"("exec_cmd":null,"verify_cmd":"git --version"},)"
    R"({"name":"User","description":"d","status":"Pending","exec_cmd":"git config user.name"},)"
    R"({"name":"Email","description":"d","status":"Pending","verify_cmd":null}])";

TEST(TaskPlanner, WithoutAKeyTheRuleTableDecides) {
    struct Case {
        std::string goal;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"organize my downloads", kGeneric},
        {"start node and python servers", kPython},
        {"digital notes", kGit},
        {"Set up a WEBVIEW app in rust", kRust},
        {"new webview shell", kWebview},
    };
    test::FakeLanguageModelFactory models;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goal);
        test::DiagCapture capture;
        const PlannedGoal planned = TaskPlanner::plan_goal_with({}, c.goal, models);
        const Plan& plan = planned.plan;
        EXPECT_FALSE(planned.model_written);
        EXPECT_EQ(plan.goal, c.goal);
        EXPECT_EQ(names(plan.steps), c.expected);
        EXPECT_EQ(capture.out_lines(),
                  (std::vector<std::string>{"TaskPlanner: Creating plan for goal: '" + c.goal + "'",
                                            "TaskPlanner: Falling back to rule-based planning."}));
    }
    EXPECT_TRUE(models.model().prompts().empty());
    EXPECT_EQ(rule_plan_for("new webview shell")[2].verify_cmd, "webview --version");
}

TEST(TaskPlanner, TheFlutterPlanKeepsTheGoalAndPutsCommandsInVerify) {
    test::TestStore store;
    auto db = store.open();
    test::FakeLanguageModelFactory models;
    test::DiagCapture capture;
    const PlannedGoal planned = TaskPlanner::plan_goal(db, "Install Flutter app", models);
        const Plan& plan = planned.plan;
    EXPECT_EQ(plan.goal, "Install Flutter app");
    ASSERT_EQ(plan.steps.size(), 4U);
    const char* verify[] = {"flutter --version", "adb --version", "code --version",
                            "flutter doctor"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(plan.steps[i].status, "Pending");
        EXPECT_EQ(plan.steps[i].exec_cmd, std::nullopt);
        EXPECT_EQ(plan.steps[i].verify_cmd, verify[i]);
    }
    // No PATH, so no "python": the check names python3.
    EXPECT_EQ(rule_plan_for("python", platform::fake::MapEnv{})[2].verify_cmd,
              R"(python3 -c "import venv")");
    EXPECT_TRUE(models.model().prompts().empty());
}

TEST(TaskPlanner, AReadableReplyIsThePlan) {
    struct Case {
        std::string reply;
        std::size_t steps;
    };
    const Case cases[] = {
        {std::string("```json\n") + kThreeSteps + "\n```", 3},
        {"[]", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        test::TestStore store;
        auto db = store.open();
        ASSERT_TRUE(db.set_setting("groq_api_key", "sk"));
        test::FakeLanguageModelFactory models;
        models.model().push_reply(c.reply);
        test::DiagCapture capture;
        const PlannedGoal planned = TaskPlanner::plan_goal(db, "check my git setup", models);
        const Plan& plan = planned.plan;
        EXPECT_TRUE(planned.model_written);
        ASSERT_EQ(plan.steps.size(), c.steps);
        if (c.steps == 3) {
            EXPECT_EQ(plan.steps, read_planned_steps(kThreeSteps).value());
            EXPECT_EQ(plan.steps[1].exec_cmd, "git config user.name");
        }
        EXPECT_EQ(capture.out_lines().back(),
                  "TaskPlanner: Successfully generated dynamic plan containing " +
                      std::to_string(c.steps) + " steps.");
        ASSERT_EQ(models.settings().size(), 1U);
        EXPECT_EQ(models.settings()[0].model, "llama-3.1-8b-instant");
        EXPECT_EQ(models.model().prompts(),
                  std::vector<std::string>{planning_prompt("check my git setup")});
    }
}

TEST(TaskPlanner, TheModelsStatusWordIsKept) {
    test::FakeLanguageModelFactory models;
    models.model().push_reply(R"([{"name":"a","description":"d","status":"Queued"}])");
    test::DiagCapture capture;
    const PlannedGoal planned = TaskPlanner::plan_goal_with({"sk"}, "g", models);
        const Plan& plan = planned.plan;
    ASSERT_EQ(plan.steps.size(), 1U);
    EXPECT_EQ(plan.steps[0].status, "Queued");
}

TEST(TaskPlanner, AnUnreadableReplyOrFailedQueryFallsBackToTheRules) {
    struct Case {
        test::FakeAnswer answer;
        std::string error_line_start;
    };
    const Case cases[] = {
        {test::FakeAnswer::reply("Here is the plan: []"),
         "TaskPlanner: Failed to deserialize Groq response JSON: "},
        {test::FakeAnswer::reply("```JSON\n[]\n```"),
         "TaskPlanner: Failed to deserialize Groq response JSON: "},
        {test::FakeAnswer::reply(R"([{"name":"a","name":"b","description":"d","status":"P"}])"),
         "TaskPlanner: Failed to deserialize Groq response JSON: duplicate field `name`. "
         "Response: [{"},
        {test::FakeAnswer::error("curl failed: x"),
         R"(TaskPlanner: Groq planning query failed: "curl failed: x")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.text);
        test::FakeLanguageModelFactory models;
        models.model().push(c.answer);
        test::DiagCapture capture;
        const PlannedGoal planned =
            TaskPlanner::plan_goal_with({"sk"}, "check my git setup", models);
        const Plan& plan = planned.plan;
        EXPECT_FALSE(planned.model_written);  // the rule table's
        EXPECT_EQ(names(plan.steps), kGit);
        ASSERT_EQ(capture.err_lines().size(), 1U);
        EXPECT_TRUE(capture.err_lines()[0].starts_with(c.error_line_start))
            << capture.err_lines()[0];
        EXPECT_EQ(capture.out_lines().back(), "TaskPlanner: Falling back to rule-based planning.");
    }
}

TEST(PlanningReply, ThePromptAndTheCleaning) {
    EXPECT_EQ(planning_prompt("check my git setup"),
              "You are VORN OS Task Planner. Break down the user's goal into a list of "
              "step-by-step check and verification tasks. The goal is: 'check my git setup'.\n"
              "Respond ONLY with a valid JSON array of objects (no markdown, no quotes "
              "surrounding the JSON blocks). Each object MUST have the following structure:\n"
              "{\n"
              "\"name\": \"Name of the step\",\n"
              "\"description\": \"Description of what the step does\",\n"
              "\"status\": \"Pending\",\n"
              "\"exec_cmd\": \"string command or null\",\n"
              "\"verify_cmd\": \"string verification command or null\"\n"
              "}\n"
              "Keep the plan short, between 3 to 6 steps maximum. Do not include verbose "
              "formatting.");
    EXPECT_EQ(clean_planning_reply("  ```json```json\n[1]\n``````  "), "[1]");
    EXPECT_EQ(clean_planning_reply("```JSON\n[]\n```"), "JSON\n[]");
    EXPECT_FALSE(read_planned_steps("[] trailing"));
    EXPECT_FALSE(read_planned_steps(R"({"name":"a"})"));
}

}  // namespace
}  // namespace vh::planner
