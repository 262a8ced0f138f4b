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

TEST(EmergencyStop, RecognisesThePhrasesAnywhereInAnyCase) {
    struct Case {
        const char* text;
        bool emergency;
    };
    const Case cases[] = {
        {"Stop Everything", true},       {"  emergency stop  ", true},
        {"abort", true},                 {"please abort the upload", true},
        {"aborting", true},              {"shut it down now", true},
        {"stop", false},                 {"shut down the computer", false},
        {"emergency", false},            {"stop the music", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_emergency_command(c.text), c.emergency);
    }
}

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

    trigger_emergency_stop(app.handle(), &state, tasks, arbitrator);

    std::vector<std::string> statuses;
    for (const TaskSnapshot& s : tasks.get_task_snapshots()) statuses.push_back(s.status);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Cancelled", "Cancelled", "Completed"}));
    EXPECT_TRUE(nap_undone);
    EXPECT_EQ(state.planner->get_active_plan(), std::nullopt);
    EXPECT_EQ(**state.voice_state->lock(), voice::VoiceState::Idle);
    EXPECT_EQ(speech.purges(), 1);
    EXPECT_EQ(speech.spoken(),
              test::sentences_of({"Emergency stop acknowledged. All operations halted."}));

    const auto out = capture.out_lines();
    const auto has = [&out](const std::string& line) {
        return std::find(out.begin(), out.end(), line) != out.end();
    };
    for (const char* line :
         {"EmergencyStop: Triggered Emergency Stop!",
          "EmergencyStop: Purged Speech synthesis queue.",
          "EmergencyStop: Cancelled planner engine.",
          "EmergencyStop: Cancelling and rolling back active task 'run'",
          "EmergencyStop: Cancelling and rolling back active task 'nap'"}) {
        EXPECT_TRUE(has(line)) << line;
    }
    EXPECT_FALSE(has("EmergencyStop: Cancelling and rolling back active task 'old'"));
    const auto errs = capture.err_lines();
    EXPECT_NE(std::find(errs.begin(), errs.end(),
                        "EmergencyStop error rolling back task 'run': Rollback encountered "
                        "failures: [\"undo run: stuck\"]"),
              errs.end());
}

TEST(EmergencyStop, WithoutTasksStillStopsSpeechClearsAndEmitsBothEvents) {
    test::DiagCapture capture;
    test::RecordingApp app;
    test::FakeSpeech speech;
    TaskManager tasks;
    CommandArbitrator arbitrator;

    trigger_emergency_stop(app.handle(), nullptr, tasks, arbitrator);

    const auto emits = app.emits();
    ASSERT_EQ(emits.size(), 2U);
    EXPECT_EQ(emits[0].name, "voice-state-change");
    EXPECT_EQ(emits[0].payload.dump(),
              R"({"state":"idle","transcript":"","message":)"
              R"("Emergency Stop Triggered. Swarms and TTS halted."})");
    EXPECT_EQ(emits[1].name, "dialogue-event");
    EXPECT_EQ(emits[1].payload.dump(),
              R"({"sender":"Vorn","message":)"
              R"("Acknowledged. Emergency stop triggered. Halted all active tasks."})");
    EXPECT_EQ(speech.purges(), 1);
    EXPECT_EQ(speech.spoken(),
              test::sentences_of({"Emergency stop acknowledged. All operations halted."}));
    const auto out = capture.out_lines();
    EXPECT_NE(std::find(out.begin(), out.end(),
                        "CommandArbitrator: Cleared all active and queued commands."),
              out.end());
    EXPECT_EQ(std::find(out.begin(), out.end(), "EmergencyStop: Cancelled planner engine."),
              out.end());
}

}  // namespace
}  // namespace vh::control
