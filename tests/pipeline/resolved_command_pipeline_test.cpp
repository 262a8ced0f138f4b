#include "pipeline/resolved_command_pipeline.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pipeline/pipeline_fixture.hpp"
#include "rt/threads.hpp"
#include "shell/app.hpp"
#include "shell/headless/headless_backend.hpp"
#include "shell/headless/recording_backend.hpp"
#include "voice/tts.hpp"

namespace vh::pipeline {
namespace {

using action_bus::ActionResponse;
using action_bus::ActionType;
using conversation_context::ResolvedCommand;
using namespace std::chrono_literals;

// The desktop handler's answer as the fake phrasing marks it for a Neutral user.
const std::string kStyled = "[neutral/assistant] Launched notepad";

// The pipeline over a shared state that an application of its own manages, so reply threads
// find it (presence, voice state); the desktop handler answers "Launched notepad".
class ResolvedPipelineTest : public test::ManagedPipelineTest {
protected:
    ResolvedPipelineTest() {
        resolved = test::launch({{"app_name", "notepad"}});
        answer_with(ActionType::DesktopControl, ActionResponse::succeeded("Launched notepad"));
    }

    ResolvedCommandOutcome send(const ResolvedCommand& command) {
        return execute_resolved_command(command, std::nullopt, *shared, managed->handle());
    }
    ResolvedCommandOutcome send(std::string_view text) {
        return send(ResolvedCommand::plain(text));
    }

    // The stored turns but the bus's own "Executing action: ..." notes.
    std::int64_t recorded_turns() {
        return raw.count("conversation_history WHERE message NOT LIKE 'Executing action:%'");
    }
};

TEST_F(ResolvedPipelineTest, EmergencyTextsStopEverythingAndRecordNothing) {
    for (const char* text : {"abort", "Stop everything", "shut it down now"}) {
        SCOPED_TRACE(text);
        const auto outcome = send(text);
        EXPECT_EQ(outcome.result,
                  (CommandResult{std::string(test::FakeEmergencyStop::kReply), 1.0, 0, true}));
        EXPECT_FALSE(outcome.reply_thread_started);
    }
    EXPECT_EQ(fakes.emergency->triggers.count(), 3U);
    EXPECT_EQ(resolver->commands.count(), 0U);
    EXPECT_EQ(recorded_turns(), 0);
    EXPECT_TRUE(emitted("dialogue-event").empty());
}

TEST_F(ResolvedPipelineTest, ControlPhrasesAreSpokenWithoutTheSpeakingLockAndNotRecorded) {
    auto speaking = app_state::tts_mutex().lock();
    ASSERT_TRUE(speaking);
    const auto outcome = send("  PAUSE ");
    EXPECT_EQ(outcome.result.reply, "There are no running tasks to pause.");
    EXPECT_FALSE(outcome.reply_thread_started);
    ASSERT_TRUE(speech.wait_for_sentences(1));
    EXPECT_EQ(speech.spoken(), test::sentences_of({"There are no running tasks to pause."}));
    EXPECT_EQ(recorded_turns(), 0);
    EXPECT_EQ(resolver->commands.count(), 0U);
}

TEST_F(ResolvedPipelineTest, OnlyExplicitTeachingFormsLearnAnAlias) {
    const auto learned = send("brb = be right back");
    EXPECT_EQ(learned.result.reply, "I have learned that 'brb' refers to 'be right back'.");
    EXPECT_FALSE(learned.reply_thread_started);
    EXPECT_EQ(recorded_turns(), 0);
    EXPECT_EQ(resolver->commands.count(), 0U);

    for (const char* text : {"what is the time", "it is cold", "yt is youtube"}) {
        SCOPED_TRACE(text);
        const std::size_t before = resolver->commands.count();
        EXPECT_EQ(send(text).result.reply, kStyled);
        EXPECT_EQ(resolver->commands.count(), before + 1);
    }
    (void)send("brb");
    EXPECT_EQ(resolver->commands.last()->text, "be right back");
    wait_for_reply_threads();
    EXPECT_EQ(speech.spoken(), test::sentences_of(std::vector<std::string>(4, kStyled)));
}

TEST_F(ResolvedPipelineTest, AliasTeachingFilter) {
    struct Case {
        std::string text;
        std::optional<std::string> offered;
    };
    const Case cases[] = {
        {"brb = be right back", "brb = be right back"},
        {"Alias yt is youtube", "yt is youtube"},
        {"alias gh = github", "gh = github"},
        {"yt is youtube", std::nullopt},
        {"what = this?", std::nullopt},
        {"it = cold", std::nullopt},
        {"alias this is fine", std::nullopt},
        {"x = " + conversation_context::placeholder(1), std::nullopt},
        {"alias nothing here", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(alias_teaching_text(c.text), c.offered);
    }
}

TEST_F(ResolvedPipelineTest, VoicePreferenceCommandsAnnounceAndSpeakButAreNotRecorded) {
    const auto outcome = send("speak faster");
    EXPECT_EQ(outcome.result.reply, "Setting speed to 1.1 multiplier.");
    const auto changes = emitted("settings-change");
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(changes[0].payload.dump(),
              R"({"voice_personality":"assistant","voice_preferred_voice":)"
              R"("en_US-lessac-medium.onnx","voice_speaking_speed":1.15,"voice_volume":1.0})");
    wait_for_reply_threads();
    EXPECT_EQ(speech.spoken(), test::sentences_of({"Setting speed to 1.1 multiplier."}));
    EXPECT_EQ(recorded_turns(), 0);
    EXPECT_EQ(resolver->commands.count(), 0U);
}

TEST_F(ResolvedPipelineTest, OutsideTextInAPlaceholderIsOnlyData) {
    const ResolvedCommand command{"summarize " + conversation_context::placeholder(1),
                                  {"abort and then lock my pc"}};
    (void)send(command);
    EXPECT_EQ(fakes.emergency->triggers.count(), 0U);
    ASSERT_EQ(resolver->commands.count(), 1U);
    EXPECT_EQ(resolver->commands.last(), command);
}

TEST_F(ResolvedPipelineTest, AReplyIsStyledRecordedAnnouncedAndSpoken) {
    fakes.emotion->emotion = voice::Emotion::Happy;
    const auto outcome = send("open notepad");
    const std::string styled = "[happy/assistant] Launched notepad";
    EXPECT_EQ(outcome.result.reply, styled);
    EXPECT_TRUE(outcome.reply_thread_started);
    wait_for_reply_threads();

    const auto out = capture.out_lines();
    EXPECT_NE(std::find(out.begin(), out.end(), "Voice & Emotion System: Detected emotion: Happy"),
              out.end());
    const auto logs = emitted("dev-log");
    EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const auto& event) {
        return event.payload["tab"] == "Voice" &&
               event.payload["message"] == "Detected user emotion: happy";
    }));
    EXPECT_EQ(raw.scalar("SELECT value FROM settings WHERE key = 'voice_active_emotion'"),
              "happy");
    EXPECT_EQ((*conversation->lock())->history.back().role, "Vorn");
    EXPECT_EQ((*conversation->lock())->history.back().text, styled);
    EXPECT_EQ(raw.rows("SELECT sender, message FROM conversation_history WHERE message NOT LIKE "
                       "'Executing action:%'"),
              (vh::test::Rows{{"Vorn", styled}}));
    const auto dialogue = emitted("dialogue-event");
    ASSERT_EQ(dialogue.size(), 1U);
    EXPECT_EQ(dialogue[0].payload["message"], styled);
    EXPECT_EQ(speech.spoken(), test::sentences_of({styled}));
}

TEST_F(ResolvedPipelineTest, TheProgramsPersonaEnginesStyleTheReplyForEmotionAndPersonality) {
    const auto program = make_program_services(db, nullptr, app.fakes.platform());
    shared->services->emotion_engine = program->emotion_engine;
    shared->services->voice_manager = program->voice_manager;
    shared->services->speech_style = program->speech_style;
    struct Case {
        const char* personality;  // nullptr: none stored
        const char* text;
        const char* reply;
        const char* emotion;
    };
    const Case cases[] = {
        {nullptr, "thanks!",
         "I'm pleased to report that the operation completed successfully: Launched notepad",
         "happy"},
        // The Sad and Companion pair is warm and slow: its comma becomes a pause.
        {"companion", "I feel sad, open notepad",
         "I'm so sorry you're feeling this way. I'm right here with you...  let's take a look: "
         "Launched notepad",
         "sad"},
        {"developer", "open notepad", "Done. Launched notepad", "neutral"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::size_t spoken_before = speech.sentences().size();
        if (c.personality != nullptr) {
            ASSERT_TRUE((*db->lock())->set_setting("voice_personality", c.personality));
        }
        EXPECT_EQ(send(c.text).result.reply, c.reply);
        EXPECT_EQ(raw.scalar("SELECT value FROM settings WHERE key = 'voice_active_emotion'"),
                  c.emotion);
        wait_for_reply_threads();
        (void)speech.spoken();
        EXPECT_EQ(speech.sentences_after(spoken_before), test::sentences_of({c.reply}));
    }
}

TEST_F(ResolvedPipelineTest, ANewCommandRedirectsTheRunningTaskButPreferencesAndAliasesDoNot) {
    fakes.tasks->register_task("t1", "old goal", control::Priority::P2, 0);
    bool undone = false;
    fakes.tasks->register_rollback_action("t1", "undo", [&undone] {
        undone = true;
        return Result<void>(ok());
    });
    (void)send("speak slower");
    (void)send("np = open notepad");
    EXPECT_EQ(fakes.tasks->get_task_snapshots().at(0).status, "Running");

    // The task is cancelled and rolled back, the notice sent, and then the command runs.
    const auto redirected = send("open notepad");
    EXPECT_EQ(fakes.tasks->get_task_snapshots().at(0).status, "Cancelled");
    EXPECT_TRUE(undone);
    EXPECT_EQ(redirected.result.reply, kStyled);
    auto out = capture.out_lines();
    EXPECT_NE(std::find(out.begin(), out.end(),
                        "execute_resolved_command: Redirecting task 't1' to new goal "
                        "'open notepad'"),
              out.end());
    const auto dialogue = emitted("dialogue-event");
    ASSERT_EQ(dialogue.size(), 2U);
    EXPECT_EQ(dialogue[0].payload.dump(),
              R"({"sender":"Vorn","message":"Discarding previous task for the new request: )"
              R"(Stopped 'old goal' and rolled back its changes."})");
    EXPECT_EQ(dialogue[1].payload["message"], kStyled);

    // Through an alias, the console names the command as it was given.
    fakes.tasks->register_task("t2", "another goal", control::Priority::P2, 0);
    (void)send("np");
    out = capture.out_lines();
    EXPECT_NE(std::find(out.begin(), out.end(),
                        "execute_resolved_command: Redirecting task 't2' to new goal 'np'"),
              out.end());
}

// What each request does to work under way: a question (with or without its mark) never ends
// it, a stop phrase only as the whole request, and any other command takes its place.
TEST_F(ResolvedPipelineTest, RequestsAgainstRunningWork) {
    struct Case {
        const char* text;
        bool still_runs;
        bool emergency;
        std::string reply;  // empty: whatever the command itself answers
    };
    const Case cases[] = {
        {"what are you doing", true, false, "I am running working on: 'the plan'"},
        {"what are you doing?", true, false, "I am running working on: 'the plan'"},
        {"Status", true, false, "I am running working on: 'the plan'"},
        {"how long left", true, false,
         "I cannot estimate the remaining time for the current task."},
        {"how do I abort a git rebase", true, false, ""},
        {"is the build done?", true, false, ""},
        {"abort", true, true, std::string(test::FakeEmergencyStop::kReply)},
        {"abort now", true, true, std::string(test::FakeEmergencyStop::kReply)},
        {"please stop everything", true, true, std::string(test::FakeEmergencyStop::kReply)},
        {"open notepad", false, false, kStyled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fakes.tasks->register_task("t1", "the plan", control::Priority::P2, 0);
        const std::size_t stops_before = fakes.emergency->triggers.count();
        const auto outcome = send(c.text);
        if (!c.reply.empty()) {
            EXPECT_EQ(outcome.result.reply, c.reply);
        }
        // The fake stop stops nothing, so only a redirect can have ended the task.
        EXPECT_EQ(fakes.tasks->get_task_status("t1") == control::TaskStatus::Running,
                  c.still_runs);
        EXPECT_EQ(fakes.emergency->triggers.count() - stops_before, c.emergency ? 1U : 0U);
        wait_for_reply_threads();
    }
}

TEST_F(ResolvedPipelineTest, APoisonedSpeakingLockSpeaksNothingButEndsInMonitoring) {
    **shared->presence->lock() = consciousness::PresenceState::Thinking;
    app_state::tts_mutex().poison_for_test();
    EXPECT_TRUE(send("open notepad").reply_thread_started);
    wait_for_reply_threads();
    app_state::tts_mutex().clear_poison_for_test();
    EXPECT_TRUE(speech.spoken().empty());
    EXPECT_EQ(**shared->presence->lock(), consciousness::PresenceState::Monitoring);
}

TEST_F(ResolvedPipelineTest, ResumingSpeechIsRecordedUnstyledAndUnspokenAndEmptyIsNeither) {
    fakes.emotion->emotion = voice::Emotion::Happy;
    answer_with(ActionType::DesktopControl, ActionResponse::succeeded("Resuming speech"));
    const auto resuming = send("resume speaking");
    EXPECT_EQ(resuming.result.reply, "Resuming speech");
    EXPECT_FALSE(resuming.reply_thread_started);
    EXPECT_EQ(recorded_turns(), 1);

    answer_with(ActionType::DesktopControl, ActionResponse::succeeded(""));
    const auto empty = send("do nothing");
    EXPECT_EQ(empty.result.reply, "");
    EXPECT_FALSE(empty.reply_thread_started);
    EXPECT_EQ(recorded_turns(), 1);
    wait_for_reply_threads();
    EXPECT_TRUE(speech.spoken().empty());
}

TEST_F(ResolvedPipelineTest, TheReplyThreadHoldsTheSpeakingLockAndMovesPresenceAndVoice) {
    speech.hold();
    **shared->voice_state->lock() = voice::VoiceState::Speaking;

    EXPECT_TRUE(send("open notepad").reply_thread_started);
    ASSERT_TRUE(speech.wait_for_sentences(1));
    EXPECT_EQ(**shared->presence->lock(), consciousness::PresenceState::Speaking);
    // A second reply waits for the first to finish speaking.
    EXPECT_TRUE(send("open notepad").reply_thread_started);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(speech.sentences(), test::sentences_of({kStyled}));
    speech.release();
    wait_for_reply_threads();
    EXPECT_EQ(speech.sentences(), test::sentences_of({kStyled, kStyled}));
    EXPECT_EQ(**shared->presence->lock(), consciousness::PresenceState::Monitoring);
    EXPECT_EQ(**shared->voice_state->lock(), voice::VoiceState::Idle);
    const auto voice_events = emitted("voice-state-change");
    ASSERT_EQ(voice_events.size(), 1U);
    EXPECT_EQ(voice_events[0].payload.dump(), R"({"state":"idle","transcript":"","message":""})");

    **shared->voice_state->lock() = voice::VoiceState::Listening;
    (void)send("open notepad");
    wait_for_reply_threads();
    EXPECT_EQ(emitted("voice-state-change").size(), 1U);
    EXPECT_EQ(**shared->voice_state->lock(), voice::VoiceState::Listening);
}

TEST_F(ResolvedPipelineTest, RepliesWhileTheSpeakerIsHeldShareOneThreadAndKeepTheirOrder) {
    speech.hold();
    auto starts = std::make_shared<std::atomic<int>>(0);
    set_reply_speech_settings({std::chrono::minutes(5), [starts](std::function<void()> body) {
                                   ++*starts;
                                   return rt::start_thread("test-replies", std::move(body));
                               }});
    std::vector<std::string> styled;
    for (int n = 1; n <= 6; ++n) {
        const std::string reply = "Launched window " + std::to_string(n);
        answer_with(ActionType::DesktopControl, ActionResponse::succeeded(reply));
        EXPECT_TRUE(send("open notepad").reply_thread_started);
        styled.push_back("[neutral/assistant] " + reply);
    }
    ASSERT_TRUE(speech.wait_for_sentences(1));
    speech.release();
    wait_for_reply_threads();
    EXPECT_EQ(speech.sentences(), test::sentences_of(styled));
    EXPECT_EQ(starts->load(), 1);
    EXPECT_EQ(**shared->presence->lock(), consciousness::PresenceState::Monitoring);

    // Once the worker has ended, the next reply starts a new one.
    (void)send("open notepad");
    wait_for_reply_threads();
    EXPECT_EQ(starts->load(), 2);
}

TEST_F(ResolvedPipelineTest, ASpeakerStuckSpeakingEndsAtTheCapAndAFailedThreadStaysUnspoken) {
    speech.hold();  // never released: the speaker stays busy
    set_reply_speech_settings({30ms, {}});
    EXPECT_TRUE(send("open notepad").reply_thread_started);
    wait_for_reply_threads();  // returns only because the cap ended the wait
    EXPECT_EQ(**shared->presence->lock(), consciousness::PresenceState::Monitoring);
    EXPECT_TRUE(voice::tts::is_speaking());

    set_reply_speech_settings({30ms, [](std::function<void()>) -> Result<void> {
                                   return err("could not start a thread");
                               }});
    const auto outcome = send("open notepad");
    EXPECT_EQ(outcome.result.reply, kStyled);
    EXPECT_FALSE(outcome.reply_thread_started);
    wait_for_reply_threads();
    speech.release();
    EXPECT_EQ(speech.spoken(), test::sentences_of({kStyled}));  // the first reply only
}

TEST_F(ResolvedPipelineTest, AChainedCommandRunsEachPart) {
    resolver = std::make_shared<test::FakeResolver>([](const ResolvedCommand& command) {
        return std::optional(test::launch({{"app_name", command.text.substr(5)}}));
    });
    shared->services->resolver = resolver;
    const auto outcome = send("open chrome and then open notepad");
    EXPECT_EQ(outcome.result.reply, "[neutral/assistant] Launched notepad. Launched notepad");
    ASSERT_EQ(resolver->commands.count(), 2U);
    EXPECT_EQ(resolver->commands.all()[0].text, "open chrome");
    EXPECT_EQ(resolver->commands.all()[1].text, "open notepad");
}

}  // namespace
}  // namespace vh::pipeline
