#include "control/emergency_stop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "command_arbitrator.hpp"
#include "control/task_manager.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_command_services.hpp"
#include "support/fake_speech.hpp"
#include "support/recording_app.hpp"

namespace vh::control {
namespace {

// A state with only what the stop touches: the planner and the voice state.
app_state::AppState stop_state() {
    app_state::AppState state;
    state.planner = std::make_shared<planner::PlannerEngine>();
    state.planner->goal_manager.set_goal(planner::Plan{"ship it", {}});
    state.voice_state = std::make_shared<Guarded<voice::VoiceState>>(voice::VoiceState::Speaking);
    return state;
}

TEST(EmergencyStop, HaltsEveryActiveTaskAndAcknowledges) {
    test::DiagCapture capture;
    test::RecordingApp app;
    test::FakeSpeech speech;
    test::ManualSteadyClock clock;
    TaskManager tasks(clock.as_function());
    tasks.register_task("run", "running job", Priority::P2, 0);
    tasks.register_task("nap", "paused job", Priority::P2, 0);
    tasks.register_task("old", "finished job", Priority::P2, 0);
    ASSERT_TRUE(tasks.pause_task("nap"));
    tasks.update_status("old", TaskStatus::Completed);
    tasks.register_rollback_action("run", "undo run", [] { return Result<void>(err("stuck")); });
    bool nap_undone = false;
    tasks.register_rollback_action("nap", "undo nap", [&nap_undone] {
        nap_undone = true;
        return Result<void>(ok());
    });
    CommandArbitrator arbitrator;
    app_state::AppState state = stop_state();
    (void)state.planner->approvals.hold(tasks, planner::Plan{"later", {}},
                                        planner::PlanRunner::Background, "plan_later");

    const std::string reply =
        trigger_emergency_stop(app.handle(), &state, tasks, arbitrator, [] { return 2U; });

    EXPECT_EQ(reply,
              "Emergency stop. Stopped 'running job'. Could not undo everything: stuck. "
              "Stopped 'paused job' and rolled back its changes. Also stopped 2 agents. "
              "Dropped the plan 'later' that waited for approval.");
    std::vector<std::string> statuses;
    for (const TaskSnapshot& s : tasks.get_task_snapshots()) statuses.push_back(s.status);
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Cancelled", "Cancelled", "Completed", "Cancelled"}));
    EXPECT_TRUE(nap_undone);
    EXPECT_FALSE(state.planner->approvals.waiting());
    EXPECT_EQ(state.planner->get_active_plan(), std::nullopt);
    EXPECT_EQ(**state.voice_state->lock(), voice::VoiceState::Idle);
    EXPECT_EQ(speech.purges(), 1);
    EXPECT_EQ(speech.spoken(),
              test::sentences_of({"Emergency stop. Stopped 'running job', 'paused job' and 2 "
                                  "agents."}));

    const auto out = capture.out_lines();
    const auto has = [&out](const std::string& line) {
        return std::find(out.begin(), out.end(), line) != out.end();
    };
    for (const char* line :
         {"EmergencyStop: Triggered Emergency Stop!",
          "EmergencyStop: Purged Speech synthesis queue.",
          "EmergencyStop: Cancelled planner engine.",
          "TaskCancellation: Cancelling and rolling back active task 'run'",
          "TaskCancellation: Cancelling and rolling back active task 'nap'"}) {
        EXPECT_TRUE(has(line)) << line;
    }
    EXPECT_FALSE(has("TaskCancellation: Cancelling and rolling back active task 'old'"));
    const auto errs = capture.err_lines();
    EXPECT_NE(std::find(errs.begin(), errs.end(), "TaskCancellation: Rollback step failed: stuck"),
              errs.end());
}

TEST(EmergencyStop, WithoutTasksStillStopsSpeechClearsAndEmitsBothEvents) {
    test::DiagCapture capture;
    test::RecordingApp app;
    test::FakeSpeech speech;
    TaskManager tasks;
    CommandArbitrator arbitrator;

    // Nothing was running, and the reply says so instead of claiming anything was halted.
    EXPECT_EQ(trigger_emergency_stop(app.handle(), nullptr, tasks, arbitrator),
              "Emergency stop. Nothing was running.");

    const auto emits = app.emits();
    ASSERT_EQ(emits.size(), 2U);
    EXPECT_EQ(emits[0].name, "voice-state-change");
    EXPECT_EQ(emits[0].payload.dump(),
              R"({"state":"idle","transcript":"","message":)"
              R"("Emergency stop: nothing was running."})");
    EXPECT_EQ(emits[1].name, "dialogue-event");
    EXPECT_EQ(emits[1].payload.dump(),
              R"({"sender":"Vorn","message":"Emergency stop. Nothing was running."})");
    EXPECT_EQ(speech.purges(), 1);
    EXPECT_EQ(speech.spoken(), test::sentences_of({"Emergency stop. Nothing was running."}));
    const auto out = capture.out_lines();
    EXPECT_NE(std::find(out.begin(), out.end(),
                        "CommandArbitrator: Cleared all active and queued commands."),
              out.end());
    EXPECT_EQ(std::find(out.begin(), out.end(), "EmergencyStop: Cancelled planner engine."),
              out.end());
}

}  // namespace
}  // namespace vh::control
