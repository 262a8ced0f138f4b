#include "action_bus/planner_execution_handler.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "database/store_fixture.hpp"
#include "rt/spawn.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_language_model.hpp"
#include "support/recording_app.hpp"

namespace vh::action_bus {
namespace {

using planner::Plan;

Plan one_step_plan(const std::string& goal) {
    return Plan{goal, {{"Only", "the one step", "Pending", "echo step", std::nullopt}}};
}

// Fake autonomy services that record what the planner handler hands them.
struct PlannerFakes {
    std::vector<std::pair<intelligence::GroqSettings, std::string>> planned;
    std::vector<Plan> executed;
    std::function<void()> while_planning = [] {};
    bool model_written = false;
    std::function<Plan(const std::string&)> make_plan = one_step_plan;
    std::function<void(shell::AppHandle&)> while_executing = [](shell::AppHandle&) {};

    AutonomyServices services() {
        AutonomyServices autonomy;
        autonomy.plan_goal = [this](const intelligence::GroqSettings& settings,
                                    const std::string& goal) {
            planned.emplace_back(settings, goal);
            while_planning();
            return planner::PlannedGoal{make_plan(goal), model_written};
        };
        autonomy.execute_plan = [this](planner::PlannerEngine&, Plan plan, shell::AppHandle app) {
            executed.push_back(std::move(plan));
            while_executing(app);
        };
        return autonomy;
    }
};

class PlannerHandlerTest : public ::testing::Test {
protected:
    HandlerResult run(const ActionRequest& request) {
        return handler.execute(request, app.handle());
    }

    static ActionRequest plan_request(std::map<std::string, std::string> args,
                                      std::string action_id = "execute_plan") {
        return {ActionType::PlannerExecution, "planner", std::move(action_id), std::move(args),
                {}, {}};
    }

    test::TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());
    std::shared_ptr<planner::PlannerEngine> engine = std::make_shared<planner::PlannerEngine>();
    test::RecordingApp app;
    test::DiagCapture capture;
    PlannerFakes fakes;
    PlannerExecutionHandler handler{engine, db, fakes.services()};
};

TEST_F(PlannerHandlerTest, VerbAndGoalAreCheckedBeforeAnythingIsRead) {
    struct Case {
        ActionRequest request;
        std::string error;
    };
    const Case cases[] = {
        {plan_request({{"goal", "x"}}, "Execute_plan"), "Unsupported planner action: Execute_plan"},
        {plan_request({{"goal", "x"}}, "execute_plan "),
         "Unsupported planner action: execute_plan "},
        {plan_request({}), "Missing goal argument"},
        {plan_request({{"goal", ""}}), "Missing goal argument"},
        {plan_request({{"Goal", "x"}}), "Missing goal argument"},
    };
    db->poison_for_test();  // not reached: the checks come first
    for (const Case& c : cases) {
        const auto result = run(c.request);
        ASSERT_TRUE(result.is_ready());
        EXPECT_EQ(result.response(), ActionResponse::failed(c.error));
    }
    EXPECT_TRUE(fakes.planned.empty());
    EXPECT_TRUE(fakes.executed.empty());
}

TEST_F(PlannerHandlerTest, PlansWithTheStoredSettingsAndStartsThePlanWithTheAppHandle) {
    {
        auto locked = db->lock();
        ASSERT_TRUE(locked);
        ASSERT_TRUE((*locked)->set_setting("groq_api_key", "sk"));
    }
    fakes.while_executing = [](shell::AppHandle& handed) {
        handed.emit("probe", OrderedJson{{"from", "execute_plan"}});
    };
    const auto result = run(plan_request({{"goal", "set up  a flutter project"}}));
    ASSERT_TRUE(result.is_ready());
    EXPECT_EQ(result.response(),
              ActionResponse::succeeded(
                  "Started executing plan for goal: set up  a flutter project"));

    ASSERT_EQ(fakes.planned.size(), 1U);
    EXPECT_EQ(fakes.planned[0].first.api_key, "sk");
    EXPECT_EQ(fakes.planned[0].first.model, "llama-3.1-8b-instant");
    EXPECT_EQ(fakes.planned[0].second, "set up  a flutter project");
    EXPECT_EQ(fakes.executed, std::vector<Plan>{one_step_plan("set up  a flutter project")});
    const auto emits = app.emits();
    ASSERT_EQ(emits.size(), 1U);  // the handed handle reaches this application
    EXPECT_EQ(emits[0].name, "probe");
}

TEST_F(PlannerHandlerTest, AnswersBeforeTheStartedPlanRuns) {
    auto release = std::make_shared<std::latch>(1);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    fakes.while_executing = [release, finished](shell::AppHandle&) {
        rt::spawn([release, finished] {
            release->wait();
            finished->store(true);
        });
    };
    const auto result = run(plan_request({{"goal", "long plan"}}));
    EXPECT_EQ(result.wait(),
              ActionResponse::succeeded("Started executing plan for goal: long plan"));
    EXPECT_FALSE(finished->load());
    release->count_down();
}

TEST_F(PlannerHandlerTest, TheStoreIsFreeWhilePlanning) {
    std::optional<bool> other_got_lock;
    fakes.while_planning = [this, &other_got_lock] {
        // A detached thread, so a lock held by the handler would only delay it, never hang.
        auto taken = std::make_shared<std::promise<bool>>();
        auto future = taken->get_future();
        std::thread([store = db, taken] { taken->set_value(store->lock().has_value()); }).detach();
        other_got_lock = future.wait_for(std::chrono::seconds(5)) == std::future_status::ready &&
                         future.get();
    };
    EXPECT_TRUE(run(plan_request({{"goal", "g"}})).wait().success);
    EXPECT_EQ(other_got_lock, true);
}

TEST_F(PlannerHandlerTest, APoisonedStorePlansNothing) {
    db->poison_for_test();
    EXPECT_EQ(run(plan_request({{"goal", "g"}})).wait(),
              ActionResponse::failed("Failed to lock database"));
    EXPECT_TRUE(fakes.planned.empty());
    EXPECT_TRUE(fakes.executed.empty());
}

TEST_F(PlannerHandlerTest, AStopRequestedWhilePlanningStartsNothing) {
    std::stop_source stop;
    fakes.while_planning = [&stop] { stop.request_stop(); };
    StopTokenScope scope(stop.get_token());
    EXPECT_EQ(run(plan_request({{"goal", "g"}})).wait(),
              ActionResponse::failed("Action cancelled"));
    EXPECT_EQ(fakes.planned.size(), 1U);
    EXPECT_TRUE(fakes.executed.empty());
}

TEST_F(PlannerHandlerTest, AModelsPlanWaitsForApprovalAndRunsNothing) {
    fakes.model_written = true;
    const auto result = run(plan_request({{"goal", "tidy"}}));
    EXPECT_EQ(result.wait(),
              ActionResponse::succeeded(planner::approval_request(one_step_plan("tidy"))));
    EXPECT_TRUE(fakes.executed.empty());
    EXPECT_TRUE(engine->approvals.waiting());
    EXPECT_EQ(engine->services.tasks->get_task_status("plan_tidy"),
              control::TaskStatus::Waiting);
    const auto emits = app.emits();
    ASSERT_EQ(emits.size(), 1U);
    EXPECT_EQ(emits[0].name, "planner-update");
    EXPECT_EQ(emits[0].payload["approval"]["state"], "waiting");
    (void)engine->approvals.drop(*engine->services.tasks);
}

TEST_F(PlannerHandlerTest, APlanWithNothingToRunSaysSo) {
    fakes.make_plan = [](const std::string& goal) {
        return Plan{goal, {{"Think", "d", "Pending", std::nullopt, std::nullopt}}};
    };
    EXPECT_EQ(run(plan_request({{"goal", "ponder"}})).wait(),
              ActionResponse::succeeded(
                  "I have no commands to run for 'ponder'; its steps were not run."));
    ASSERT_EQ(fakes.executed.size(), 1U);  // still shown on the Planner tab
}

TEST(PlannerHandler, TheProgramsServicesPlanWithTheModelAndRunThePlan) {
    test::TestStore store;
    auto db = std::make_shared<Guarded<database::Database>>(store.open());
    ASSERT_TRUE((*db->lock())->set_setting("groq_api_key", "sk"));
    auto engine = std::make_shared<planner::PlannerEngine>();
    auto tasks = std::make_shared<control::TaskManager>();
    engine->services.tasks = tasks;
    engine->services.start = [](std::function<void()> loop) { loop(); };  // on this thread
    test::RecordingApp app;
    test::DiagCapture capture;
    auto models = std::make_shared<test::FakeLanguageModelFactory>();
    // The model's first plan runs nothing; its second holds a command, so it waits.
    models->model().push_reply(R"([{"name":"a","description":"d","status":"Pending"}])");
    models->model().push_reply(
        R"([{"name":"a","description":"d","status":"Pending","exec_cmd":"sh -c 'id'"}])");
    PlannerExecutionHandler handler(engine, db,
                                    make_autonomy_services(app.fakes.platform(), models));

    const ActionRequest request{ActionType::PlannerExecution, "planner", "execute_plan",
                                {{"goal", "g"}}, {}, {}};
    EXPECT_EQ(handler.execute(request, app.handle()).wait(),
              ActionResponse::succeeded(
                  "I have no commands to run for 'g'; its steps were not run."));
    const auto active = engine->get_active_plan();
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(active->goal, "g");
    ASSERT_EQ(active->steps.size(), 1U);
    EXPECT_EQ(active->steps[0].status, "Not run");
    EXPECT_EQ(tasks->get_task_status("plan_g"), control::TaskStatus::Completed);
    EXPECT_EQ(app.emits().size(), 2U);

    const auto held = handler.execute(request, app.handle()).wait();
    EXPECT_NE(held.output.find("1. a: sh -c 'id'"), std::string::npos) << held.output;
    EXPECT_EQ(tasks->get_task_status("plan_g"), control::TaskStatus::Waiting);
    EXPECT_TRUE(app.fakes.command_shell->texts().empty());
    EXPECT_EQ(models->model().prompts().size(), 2U);
}

}  // namespace
}  // namespace vh::action_bus
