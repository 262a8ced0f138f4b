#include "control/interrupt_engine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_state.hpp"
#include "control/task_manager.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_command_services.hpp"
#include "support/fake_speech.hpp"
#include "support/recording_app.hpp"

namespace vh::control {
namespace {

struct Interrupt {
    test::FakeSpeech speech;
    test::DiagCapture capture;
    test::RecordingApp app;
    test::ManualSteadyClock clock;
    TaskManager tasks{clock.as_function()};
    app_state::AppState state;

    Interrupt() {
        state.planner = std::make_shared<planner::PlannerEngine>();
        state.planner->goal_manager.set_goal(planner::Plan{"x", {}});
        state.voice_state =
            std::make_shared<Guarded<voice::VoiceState>>(voice::VoiceState::Speaking);
    }

    void expect_listening_event() {
        const auto emits = app.emits();
        ASSERT_EQ(emits.size(), 1U);
        EXPECT_EQ(emits[0].name, "voice-state-change");
        EXPECT_EQ(dump_compact(emits[0].payload),
                  R"({"state":"listening","transcript":"","message":"Listening..."})");
        EXPECT_EQ(speech.purges(), 1);
    }
};

TEST(InterruptEngine, PausesRunningTasksAndListens) {
    Interrupt i;
    i.tasks.register_task("plan_x", "x", Priority::P2, 3);
    i.tasks.register_task("clean_downloads", "Clean Downloads Folder", Priority::P2, 0);
    ASSERT_TRUE(i.tasks.pause_task("clean_downloads"));
    i.capture.clear();

    interrupt_on_wakeword(i.app.handle(), &i.state, i.tasks);

    EXPECT_EQ(i.tasks.get_task_status("plan_x"), TaskStatus::Paused);
    EXPECT_EQ(i.tasks.get_task_status("clean_downloads"), TaskStatus::Paused);
    EXPECT_EQ(i.capture.out_lines(),
              (std::vector<std::string>{"InterruptEngine: Interrupting on wake-word...",
                                        "TaskManager: Automatically paused task 'plan_x'"}));
    EXPECT_EQ(**i.state.voice_state->lock(), voice::VoiceState::Listening);
    EXPECT_EQ(i.state.planner->get_active_plan(), (planner::Plan{"x", {}}));
    i.expect_listening_event();
}

TEST(InterruptEngine, WithNoTasksOrAPoisonedVoiceStateItStillStopsAndEmits) {
    Interrupt i;
    i.state.voice_state->poison_for_test();
    interrupt_on_wakeword(i.app.handle(), &i.state, i.tasks);
    i.expect_listening_event();
    EXPECT_TRUE(i.tasks.get_task_snapshots().empty());
}

TEST(InterruptEngine, WithoutARegisteredStateItUsesTheProcessRegistry) {
    Interrupt i;
    TASK_MANAGER().register_task("interrupt_probe", "probe", Priority::P2, 0);
    interrupt_on_wakeword(i.app.handle());
    EXPECT_EQ(TASK_MANAGER().get_task_status("interrupt_probe"), TaskStatus::Paused);
    TASK_MANAGER().update_status("interrupt_probe", TaskStatus::Cancelled);
    i.expect_listening_event();
}

}  // namespace
}  // namespace vh::control
