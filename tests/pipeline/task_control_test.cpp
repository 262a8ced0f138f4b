#include "pipeline/task_control.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "pipeline/reply_threads.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_command_services.hpp"
#include "support/fake_speech.hpp"
#include "support/recording_app.hpp"

namespace vh::pipeline {
namespace {

using namespace std::chrono_literals;

// A state with fake services and a fresh registry; t1 is Running when asked for.
struct ControlFixture {
    test::DiagCapture capture;
    test::RecordingApp app;
    test::FakeSpeech speech;
    test::FakeCommandServices fakes;
    app_state::AppState state;
    bool t1_undone = false;

    explicit ControlFixture(bool with_t1) {
        state.services = fakes.bundle();
        if (!with_t1) return;
        fakes.tasks->register_task("t1", "Clean Downloads Folder", control::Priority::P2, 0);
        fakes.tasks->register_rollback_action("t1", "undo t1", [this] {
            t1_undone = true;
            return Result<void>(ok());
        });
    }

    std::optional<std::string> check(std::string_view text) {
        return check_task_control(control_form(text), app.handle(), state);
    }

    std::string t1_status() const { return fakes.tasks->get_task_snapshots().at(0).status; }
};

// The sentences spoken once the reply threads have ended and speech has fallen silent.
std::vector<std::string> spoken_once(const test::FakeSpeech& speech) {
    wait_for_reply_threads();
    return speech.spoken();
}

TEST(TaskControl, EachPhraseWithoutAndWithARunningTask) {
    struct Case {
        const char* phrase;
        const char* no_task;
        const char* with_t1;
        const char* t1_after;  // t1's status after the phrase
        bool undone;           // t1's rollback ran
    };
    const Case cases[] = {
        {"stop", "There are no active tasks to stop.",
         "Stopped 'Clean Downloads Folder' and rolled back its changes.", "Cancelled", true},
        {"cancel", "There are no active tasks to stop.",
         "Stopped 'Clean Downloads Folder' and rolled back its changes.", "Cancelled", true},
        {"Stop now!", "There are no active tasks to stop.",
         "Stopped 'Clean Downloads Folder' and rolled back its changes.", "Cancelled", true},
        {"undo", "There is nothing to undo.",
         "Undid 'Clean Downloads Folder': rolled back its changes.", "Cancelled", true},
        {"run the plan", "No plan is waiting for your approval.",
         "No plan is waiting for your approval.", "Running", false},
        {"pause", "There are no running tasks to pause.", "Paused active task.", "Paused", false},
        {"resume", "There are no paused tasks to resume.", "There are no paused tasks to resume.",
         "Running", false},
        {"continue", "There are no paused tasks to resume.",
         "There are no paused tasks to resume.", "Running", false},
        {"never mind", "Okay.", "Okay, never mind.", "Cancelled", true},
        {"forget that", "Okay.", "Okay, never mind.", "Cancelled", true},
        {"how long left?", "I cannot estimate the remaining time for the current task.",
         "I cannot estimate the remaining time for the current task.", "Running", false},
        {"how long left", "I cannot estimate the remaining time for the current task.",
         "I cannot estimate the remaining time for the current task.", "Running", false},
        {"what are you doing?", "I am currently idle and ready to assist.",
         "I am running working on: 'Clean Downloads Folder'", "Running", false},
        {"What are you doing", "I am currently idle and ready to assist.",
         "I am running working on: 'Clean Downloads Folder'", "Running", false},
        {"status", "I am currently idle and ready to assist.",
         "I am running working on: 'Clean Downloads Folder'", "Running", false},
    };
    for (const Case& c : cases) {
        for (const bool with_t1 : {false, true}) {
            SCOPED_TRACE(std::string(c.phrase) + (with_t1 ? " with t1" : " without a task"));
            ControlFixture f(with_t1);
            const char* expected = with_t1 ? c.with_t1 : c.no_task;
            EXPECT_EQ(f.check(c.phrase), expected);
            EXPECT_TRUE(is_task_control_phrase(control_form(c.phrase)));
            EXPECT_EQ(spoken_once(f.speech), test::sentences_of({expected}));
            if (with_t1) {
                EXPECT_EQ(f.t1_status(), c.t1_after);
                EXPECT_EQ(f.t1_undone, c.undone);
            }
        }
    }
}

TEST(TaskControl, AStopAlsoStopsTheAgentsAndSaysHowMany) {
    for (const bool with_t1 : {false, true}) {
        SCOPED_TRACE(with_t1 ? "with t1" : "agents only");
        ControlFixture f(with_t1);
        f.fakes.agents->working_agents = 2;
        EXPECT_EQ(f.check("cancel"),
                  with_t1 ? "Stopped 'Clean Downloads Folder' and rolled back its changes. Also "
                            "stopped 2 agents."
                          : "Stopped 2 agents.");
        EXPECT_EQ(f.fakes.agents->stops.count(), 1U);
        (void)spoken_once(f.speech);
    }
}

TEST(TaskControl, MatchesTheWholeRequestOnly) {
    struct Case {
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"  STOP ", true},
        {"Pause", true},
        {"What Are You Doing?", true},
        {"how long left", true},
        {"what are you doing", true},
        {"pause.", true},
        {"please pause", true},
        {"Yes, run it.", true},
        {"stop the music", false},
        {"how do I stop a build", false},
        {"open notepad", false},
        {"undo the last email", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ControlFixture f(false);
        EXPECT_EQ(f.check(c.text).has_value(), c.matches);
        EXPECT_EQ(is_task_control_phrase(control_form(c.text)), c.matches);
        // Lets the reply thread end inside this case.
        if (c.matches) (void)spoken_once(f.speech);
    }
}

TEST(TaskControl, SilentModeStopsSpeechAndSpeaksNothing) {
    for (const char* phrase : {"sleep", "be quiet"}) {
        for (const bool with_t1 : {false, true}) {
            SCOPED_TRACE(phrase);
            ControlFixture f(with_t1);
            EXPECT_EQ(f.check(phrase), "Entering silent mode.");
            EXPECT_TRUE(is_task_control_phrase(phrase));
            EXPECT_EQ(f.speech.purges(), 1);
            if (with_t1) {
                EXPECT_EQ(f.t1_status(), "Running");
            }
            // A spoken phrase afterwards is the only text that reaches speech output.
            EXPECT_EQ(f.check("pause"), with_t1 ? "Paused active task."
                                               : "There are no running tasks to pause.");
            const auto spoken = spoken_once(f.speech);
            std::this_thread::sleep_for(20ms);
            EXPECT_EQ(f.speech.sentences(), spoken);
            EXPECT_EQ(spoken, test::sentences_of({with_t1 ? "Paused active task."
                                                          : "There are no running tasks to pause."}));
        }
    }
}

TEST(TaskControl, ResumeActsOnThePausedTaskAndPauseIgnoresTheSpeakingLock) {
    ControlFixture f(true);
    {
        // Replies are queued without the speaking lock, so they are spoken while it is held.
        auto speaking = app_state::tts_mutex().lock();
        ASSERT_TRUE(speaking);
        EXPECT_EQ(f.check("pause"), "Paused active task.");
        EXPECT_EQ(spoken_once(f.speech), test::sentences_of({"Paused active task."}));
    }
    f.speech.clear();
    EXPECT_EQ(f.check("pause"), "Paused active task.");  // already paused: same reply
    EXPECT_EQ(f.t1_status(), "Paused");
    (void)spoken_once(f.speech);
    f.speech.clear();
    EXPECT_EQ(f.check("resume"), "Resumed active task.");
    EXPECT_EQ(f.t1_status(), "Running");
    EXPECT_EQ(spoken_once(f.speech), test::sentences_of({"Resumed active task."}));
    f.speech.clear();
    // "continue" is the same phrase.
    EXPECT_EQ(f.check("pause"), "Paused active task.");
    (void)spoken_once(f.speech);
    f.speech.clear();
    EXPECT_EQ(f.check("continue"), "Resumed active task.");
    EXPECT_EQ(f.t1_status(), "Running");
    EXPECT_EQ(spoken_once(f.speech), test::sentences_of({"Resumed active task."}));
}

TEST(TaskControl, HowLongLeftReadsTheFirstRunningTaskOnly) {
    ControlFixture f(true);
    f.fakes.tasks->register_task("t2", "second job", control::Priority::P2, 4);
    f.fakes.clock.advance(42s);
    f.fakes.tasks->update_progress("t2", 2, 4);  // t2 has an estimate, t1 has none
    EXPECT_EQ(f.check("how long left?"),
              "I cannot estimate the remaining time for the current task.");
    (void)spoken_once(f.speech);

    ControlFixture g(false);
    g.fakes.tasks->register_task("t1", "job", control::Priority::P2, 2);
    g.fakes.clock.advance(42s);
    g.fakes.tasks->update_progress("t1", 1, 2);
    EXPECT_EQ(g.check("how long left?"), "Approximately 42 seconds remaining.");
    EXPECT_EQ(spoken_once(g.speech), test::sentences_of({"Approximately 42 seconds remaining."}));
}

// A registry whose snapshots leave out every task: the active task has vanished from them.
class VanishingTasks final : public control::TaskManager {
public:
    std::vector<control::TaskSnapshot> get_task_snapshots() const override { return {}; }
};

TEST(TaskControl, StartOverHandsTheDescriptionToTheAgentsAsANewGoal) {
    {
        ControlFixture f(false);
        EXPECT_EQ(f.check("start over"), "There are no active tasks to restart.");
        EXPECT_TRUE(is_task_control_phrase("start over"));
        EXPECT_EQ(spoken_once(f.speech),
                  test::sentences_of({"There are no active tasks to restart."}));
    }
    {
        ControlFixture f(true);
        EXPECT_EQ(f.check("start over"), "Restarting task from scratch.");
        EXPECT_EQ(f.t1_status(), "Cancelled");
        EXPECT_TRUE(f.t1_undone);
        ASSERT_TRUE(test::wait_for_calls(f.fakes.agents->goals, 1));
        EXPECT_EQ(f.fakes.agents->goals.all(),
                  (std::vector<std::string>{"Clean Downloads Folder"}));
        (void)spoken_once(f.speech);
    }
    {
        ControlFixture f(false);
        auto vanishing = std::make_shared<VanishingTasks>();
        vanishing->register_task("t1", "lost job", control::Priority::P2, 0);
        f.state.services->task_manager = vanishing;
        EXPECT_EQ(f.check("start over"), "Halted task, but could not restart.");
        EXPECT_TRUE(vanishing->is_cancelled("t1"));
        EXPECT_EQ(spoken_once(f.speech),
                  test::sentences_of({"Halted task, but could not restart."}));
        EXPECT_EQ(f.fakes.agents->goals.count(), 0U);
    }
}

}  // namespace
}  // namespace vh::pipeline
