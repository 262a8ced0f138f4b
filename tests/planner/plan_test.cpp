#include "planner/plan.hpp"

#include <gtest/gtest.h>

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto parsed = parse_ordered_json(c.json);
        ASSERT_TRUE(parsed) << parsed.error();
        const auto step = step_from_json(*parsed);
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

}  // namespace
}  // namespace vh::planner
