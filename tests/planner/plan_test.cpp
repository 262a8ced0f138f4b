#include "planner/plan.hpp"

#include <gtest/gtest.h>

#include "planner/goal_context.hpp"
#include "planner/goal_manager.hpp"
#include "planner/planner_engine.hpp"

namespace vh::planner {
namespace {

Plan two_step_plan() {
    return Plan{"set up git",
                {Step{"Check Git Installation", "See whether git runs.", "Completed",
                      "git --version", std::nullopt},
                 Step{"Configure", "Set the user name.", "Pending", std::nullopt, ""}}};
}

TEST(PlannerPlan, WritesEveryMemberInFieldOrderWithNullForAbsentCommands) {
    EXPECT_EQ(dump_compact(to_json(two_step_plan())),
              R"({"goal":"set up git","steps":[)"
              R"({"name":"Check Git Installation","description":"See whether git runs.",)"
              R"("status":"Completed","exec_cmd":"git --version","verify_cmd":null},)"
              R"({"name":"Configure","description":"Set the user name.","status":"Pending",)"
              R"("exec_cmd":null,"verify_cmd":""}]})");
}

TEST(PlannerPlan, ReadsStepsFromObjectsAndFiveElementArrays) {
    struct Case {
        const char* json;
        std::optional<Step> expected;  // none: refused
        const char* error;
    };
    const Step bare{"a", "b", "Pending", std::nullopt, std::nullopt};
    const Case cases[] = {
        {R"({"name":"a","description":"b","status":"Pending"})", bare, ""},
        {R"({"name":"a","description":"b","status":"Pending","exec_cmd":null,"extra":1})", bare,
         ""},
        {R"({"name":"a","description":"b","status":"Pending","exec_cmd":"x","verify_cmd":"y"})",
         Step{"a", "b", "Pending", "x", "y"}, ""},
        {R"(["a","b","Running",null,"v"])", Step{"a", "b", "Running", std::nullopt, "v"}, ""},
        {R"({"name":"a","description":"b"})", std::nullopt, "missing field `status`"},
        {R"({"name":"a","description":"b","status":3})", std::nullopt,
         "invalid type: integer, expected a string"},
        {R"(["a","b","c",null])", std::nullopt,
         "invalid length 4, expected struct Step with 5 elements"},
        {R"("step")", std::nullopt, "invalid type: string, expected struct Step"},
        {R"({"name":"a","description":"d","status":"Pending","x":1})",
         Step{"a", "d", "Pending", std::nullopt, std::nullopt}, ""},
        {R"({"name":"a","name":"b","description":"d","status":"Pending"})", std::nullopt,
         "duplicate field `name`"},
        {R"({"name":"a","description":"d","status":"P","x":{"k":1,"k":2}})", std::nullopt,
         "duplicate field `k`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Model replies are read with the parser that refuses repeated keys.
        auto parsed = parse_ordered_json_unique(c.json);
        const auto step = parsed ? step_from_json(*parsed) : Result<Step>(err(parsed.error()));
        if (c.expected) {
            ASSERT_TRUE(step) << step.error();
            EXPECT_EQ(*step, *c.expected);
        } else {
            ASSERT_FALSE(step);
            EXPECT_EQ(step.error(), c.error);
        }
    }
}

TEST(PlannerPlan, PlanRoundTripsAndRefusesOtherShapes) {
    const auto plan = plan_from_json(to_json(two_step_plan()));
    ASSERT_TRUE(plan) << plan.error();
    EXPECT_EQ(*plan, two_step_plan());
    EXPECT_EQ(plan_from_json(OrderedJson::array()).error(),
              "invalid type: sequence, expected struct Plan");
    EXPECT_EQ(plan_from_json(OrderedJson{{"goal", "g"}}).error(), "missing field `steps`");
}

TEST(PlannerGoal, ActiveGoalIsAnIndependentCopyOrNothing) {
    PlannerEngine engine;
    EXPECT_EQ(engine.get_active_plan(), std::nullopt);
    EXPECT_EQ(get_active_goal(engine.goal_manager.active_goal()), std::nullopt);

    engine.goal_manager.set_goal(two_step_plan());
    auto copy = get_active_goal(engine.goal_manager.active_goal());
    ASSERT_TRUE(copy);
    copy->steps[1].status = "Failed";
    EXPECT_EQ(engine.get_active_plan(), two_step_plan());

    GoalManager shared = engine.goal_manager;  // copies share the cell
    shared.cancel_goal();
    EXPECT_EQ(engine.get_active_plan(), std::nullopt);

    engine.goal_manager.set_goal(two_step_plan());
    engine.goal_manager.active_goal()->poison_for_test();
    EXPECT_EQ(get_active_goal(engine.goal_manager.active_goal()), std::nullopt);
    EXPECT_EQ(engine.get_active_plan(), std::nullopt);
    EXPECT_EQ(get_active_goal(nullptr), std::nullopt);
}

TEST(PlannerGoal, UpdateStepStatusChangesOnlyAValidStep) {
    GoalManager goals;
    EXPECT_EQ(goals.update_step_status(0, "Running"), std::nullopt);
    goals.set_goal(two_step_plan());
    EXPECT_EQ(goals.update_step_status(2, "X"), std::nullopt);
    EXPECT_EQ(goals.get_active_goal(), two_step_plan());
    Plan expected = two_step_plan();
    expected.steps[1].status = "Running";
    EXPECT_EQ(goals.update_step_status(1, "Running"), expected);
    EXPECT_EQ(goals.get_active_goal(), expected);
}

TEST(PlannerGoal, GoalContextSortsStepsByStatus) {
    const auto step = [](const char* name, const char* status) {
        return Step{name, "d", status, std::nullopt, std::nullopt};
    };
    const Plan plan{"g",
                    {step("s1", "Completed"), step("s2", "Running"), step("s3", "Pending"),
                     step("s4", "Failed"), step("s5", "running")}};
    const GoalContext context = GoalContext::from_plan(plan);
    EXPECT_EQ(context.goal, "g");
    EXPECT_EQ(context.completed_steps, std::vector<std::string>{"s1"});
    EXPECT_EQ(context.failed_steps, std::vector<std::string>{"s4"});
    EXPECT_EQ(context.remaining_steps,
              (std::vector<std::string>{"(Running) s2", "s3", "s5"}));
    EXPECT_DOUBLE_EQ(context.completion_percent, 20.0);

    Plan four = plan;
    four.steps.pop_back();
    EXPECT_DOUBLE_EQ(GoalContext::from_plan(four).completion_percent, 25.0);
    const GoalContext empty = GoalContext::from_plan(Plan{"e", {}});
    EXPECT_TRUE(empty.completed_steps.empty() && empty.remaining_steps.empty());
    EXPECT_EQ(empty.completion_percent, 0.0);

    const auto read = goal_context_from_json(parse_ordered_json(
        R"({"goal":"g","completed_steps":["s1"],"failed_steps":[],"remaining_steps":["s3"],)"
        R"("completion_percent":50.0})").value());
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->remaining_steps, std::vector<std::string>{"s3"});
    const auto wrong = goal_context_from_json(OrderedJson::array());
    ASSERT_FALSE(wrong);
    EXPECT_NE(wrong.error().find("struct GoalContext"), std::string::npos);
}

}  // namespace
}  // namespace vh::planner
