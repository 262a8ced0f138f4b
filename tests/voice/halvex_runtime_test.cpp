// The voice runtime of one recording over the command pipeline's fakes: the recognizer is
// scripted, the whisper-cli program is absent, the events the page hears are recorded.

#include "halvex_runtime.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "action_bus/action_types.hpp"
#include "core/json.hpp"
#include "database/store_fixture.hpp"
#include "environment_awareness/fake_snapshot_provider.hpp"
#include "pipeline/pipeline_fixture.hpp"
#include "pipeline/reply_threads.hpp"
#include "platform/fake/map_env.hpp"
#include "platform/fake/scripted_recognizer.hpp"
#include "support/diag_capture.hpp"
#include "support/temp_dir.hpp"
#include "voice/speech_style_engine.hpp"
#include "voice/tts.hpp"
#include "voice/voice_manager.hpp"
#include "voice/voice_state.hpp"
#include "voice/wav_file.hpp"
#include "voice/whisper_engine.hpp"

namespace vh::halvex_runtime {
namespace {

namespace fs = std::filesystem;
using action_bus::ActionResponse;
using action_bus::ActionType;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using voice::VoiceState;

using StateEvent = std::tuple<std::string, std::string, std::string>;

// A recording of half a second of a quiet tone, the state Processing as the listener leaves it
// at the hand-off, and a whisper engine whose program is missing, so the scripted recognizer
// hears the recording. Replies are phrased by the program's engines for a Neutral user, so a
// plain reply stays as it is.
class HalvexRuntimeTest : public test::ManagedPipelineTest {
protected:
    HalvexRuntimeTest() {
        env->set("LOCALAPPDATA", (root / "local").string());
        fs::create_directories(root / "exe");
        shared->services->voice_manager = std::make_shared<voice::TemplateVoiceManager>();
        shared->services->speech_style = std::make_shared<voice::TableSpeechStyleEngine>();
        std::vector<float> tone(8000);
        for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = (i % 32 < 16) ? 0.05F : -0.05F;
        EXPECT_TRUE(voice::save_wav_file(wav, tone));
        voice::set_voice_state(*shared->voice_state, VoiceState::Processing);
        resolved = test::launch({{"app_name", "notepad"}});
        answer_with(ActionType::DesktopControl,
                    ActionResponse::succeeded("Successfully launched notepad"));
    }

    // The next recording is heard as `transcript` (or the recognizer fails with `error`), by
    // a recognizer of its own: a scripted recognizer repeats its last answer.
    void hears(std::string transcript) {
        use_recognizer()->answer(std::move(transcript));
    }
    void fails(std::string error) { use_recognizer()->fail(std::move(error)); }
    std::shared_ptr<platform::fake::ScriptedRecognizer> use_recognizer() {
        recognizer = std::make_shared<platform::fake::ScriptedRecognizer>();
        voice::WhisperServices services;
        services.recognizer = recognizer;
        services.phrases = {"open notepad"};
        shared->whisper = std::make_shared<voice::WhisperEngine>(
            voice::WhisperEngine::create(env, root / "exe", std::move(services)));
        return recognizer;
    }

    Result<void> trigger() { return HalvexRuntime::handle_trigger(managed->handle(), wav.string()); }

    // Forgets the events sent so far: the helpers below read only later ones.
    void forget_events() { skipped_ = shell::headless::recorded_emits(managed->handle()).size(); }
    std::vector<shell::headless::EmittedEvent> fresh(std::string_view name) {
        const auto all = shell::headless::recorded_emits(managed->handle());
        std::vector<shell::headless::EmittedEvent> found;
        for (std::size_t i = skipped_; i < all.size(); ++i) {
            if (all[i].name == name) found.push_back(all[i]);
        }
        return found;
    }

    std::vector<StateEvent> voice_events() {
        std::vector<StateEvent> out;
        for (const auto& event : fresh("voice-state-change")) {
            out.emplace_back(event.payload["state"].get<std::string>(),
                             event.payload["transcript"].get<std::string>(),
                             event.payload["message"].get<std::string>());
        }
        return out;
    }
    std::vector<std::pair<std::string, std::string>> dialogue() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& event : fresh("dialogue-event")) {
            out.emplace_back(event.payload["sender"].get<std::string>(),
                             event.payload["message"].get<std::string>());
        }
        return out;
    }
    // The "Intent" entries about resolved references.
    std::vector<std::string> resolution_entries() {
        std::vector<std::string> out;
        for (const auto& event : fresh("dev-log")) {
            if (event.payload["tab"].get<std::string>() == "Intent" &&
                event.payload["message"].get<std::string>().starts_with("Context reference")) {
                out.push_back(event.payload["message"].get<std::string>());
            }
        }
        return out;
    }
    // The last voice-state event of a run whose command the handler answers with `reply`.
    StateEvent last_event_for_reply(const std::string& reply) {
        answer_with(ActionType::DesktopControl, ActionResponse::succeeded(reply));
        hears("open notepad");
        EXPECT_TRUE(trigger());
        const auto events = voice_events();
        return events.empty() ? StateEvent{} : events.back();
    }
    // The desktop shows an editor, so "it" means that program; the resolver notes the text of
    // every command it is given.
    std::shared_ptr<std::vector<std::string>> show_an_editor() {
        environment_awareness::EnvironmentContext snapshot =
            environment_awareness::no_foreground_window_snapshot();
        snapshot.active_window = {42, "report.txt - Notepad", "notepad.exe"};
        snapshot.app = {environment_awareness::AppCategory::Editor, "notepad.exe"};
        shared->services->snapshots =
            std::make_shared<environment_awareness::fake::FakeSnapshotProvider>(snapshot);
        auto seen = std::make_shared<std::vector<std::string>>();
        shared->services->resolver = std::make_shared<test::FakeResolver>(
            [this, seen](const conversation_context::ResolvedCommand& command) {
                seen->push_back(command.rendered());
                return resolved;
            });
        return seen;
    }
    VoiceState voice_state() { return voice::read_voice_state(*shared->voice_state); }
    test::Rows metric_names() {
        return raw.rows("SELECT metric_name FROM performance_metrics ORDER BY id");
    }
    test::Rows stored_turns() {
        return raw.rows(
            "SELECT sender, message FROM conversation_history WHERE message NOT LIKE "
            "'Executing action:%' ORDER BY id");
    }

    std::size_t skipped_ = 0;
    test::TempDir root;
    fs::path wav = root / "input.wav";
    std::shared_ptr<platform::fake::MapEnv> env = std::make_shared<platform::fake::MapEnv>();
    std::shared_ptr<platform::fake::ScriptedRecognizer> recognizer;
    test::DiagCapture capture;
};

TEST_F(HalvexRuntimeTest, ARecordedCommandRunsAndItsReplyIsAnnounced) {
    speech.hold();  // the reply stays in work until released
    hears("open notepad");
    ASSERT_TRUE(trigger());

    const auto calls = recognizer->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].wav, wav);
    EXPECT_THAT(calls[0].phrases, ElementsAre("open notepad"));
    const auto said = dialogue();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], std::make_pair(std::string("User"), std::string("open notepad")));
    EXPECT_EQ(said[1].first, "Vorn");
    EXPECT_THAT(voice_events(),
                ElementsAre(StateEvent{"processing", "", "Transcribing..."},
                            StateEvent{"processing", "open notepad", "Executing command..."},
                            StateEvent{"speaking", "", said[1].second}));
    EXPECT_EQ(voice_state(), VoiceState::Speaking);
    EXPECT_EQ(metric_names(),
              (test::Rows{{std::string("speech_recognition")},
                          {std::string("intent_resolution")},  // the pipeline's own
                          {std::string("action_execution")}}));
    EXPECT_EQ(emitted("dev-perf").size(), 1u);
    ASSERT_FALSE(stored_turns().empty());
    EXPECT_EQ(stored_turns().front(),
              (std::vector<test::Cell>{std::string("User"), std::string("open notepad")}));
    ASSERT_TRUE(speech.wait_for_sentences(1));
    EXPECT_EQ(speech.sentences(), std::vector<std::string>{said[1].second});

    // Once spoken, the reply ends the turn Idle.
    speech.release();
    pipeline::wait_for_reply_threads();
    EXPECT_EQ(voice_state(), VoiceState::Idle);
    EXPECT_EQ(voice_events().back(), (StateEvent{"idle", "", ""}));
}

TEST_F(HalvexRuntimeTest, TheReplyIsAnnouncedBeforeItIsSpoken) {
    // A short reply can be spoken before the run has finished its own steps; its end (Idle)
    // must still come after the run's Speaking, so the run announces Speaking before it hands
    // the reply over. Each turn is a new chance for the reply to overtake the run.
    constexpr std::size_t kTurns = 20;
    std::vector<VoiceState> when_spoken;
    std::mutex mutex;
    speech.use_settings([&] {
        std::lock_guard lock(mutex);
        when_spoken.push_back(voice_state());
        return voice::tts::SpeechSettings{};
    });
    for (std::size_t turn = 0; turn < kTurns; ++turn) {
        SCOPED_TRACE(turn);
        forget_events();
        voice::set_voice_state(*shared->voice_state, VoiceState::Processing);
        hears("open notepad");
        ASSERT_TRUE(trigger());
        pipeline::wait_for_reply_threads();
        EXPECT_EQ(voice_state(), VoiceState::Idle);
        const auto events = voice_events();
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(std::get<0>(events[events.size() - 2]), "speaking");
        EXPECT_EQ(events.back(), (StateEvent{"idle", "", ""}));
    }
    std::lock_guard lock(mutex);
    EXPECT_EQ(when_spoken, std::vector<VoiceState>(kTurns, VoiceState::Speaking));
}

TEST_F(HalvexRuntimeTest, ARecordingWithoutWordsResumesTheInterruptedSpeech) {
    for (const char* transcript : {"", "   ", "[BLANK_AUDIO]", " (silence) [BLANK_AUDIO] "}) {
        SCOPED_TRACE(transcript);
        // A reply cut short by the wake-up: its unspoken sentences wait for resume().
        speech.hold();
        ASSERT_TRUE(voice::tts::speak("First part. Second part."));
        ASSERT_TRUE(speech.wait_for_sentences(1));
        voice::tts::stop();
        speech.release();
        ASSERT_TRUE(test::FakeSpeech::wait_until_silent());
        speech.clear();
        forget_events();
        voice::set_voice_state(*shared->voice_state, VoiceState::Processing);

        hears(transcript);
        ASSERT_TRUE(trigger());

        EXPECT_THAT(voice_events(), ElementsAre(StateEvent{"processing", "", "Transcribing..."},
                                                StateEvent{"idle", "", ""}));
        EXPECT_EQ(voice_state(), VoiceState::Idle);
        EXPECT_THAT(speech.spoken(), Contains("Second part."));
        EXPECT_THAT(dialogue(), IsEmpty());
        EXPECT_THAT(fresh("dev-perf"), IsEmpty());
        EXPECT_THAT(stored_turns(), IsEmpty());
        EXPECT_THAT((*conversation->lock())->history, IsEmpty());
        EXPECT_THAT(metric_names(), IsEmpty());
    }
}

TEST_F(HalvexRuntimeTest, TheResumeReplyEndsIdleWithoutAMessage) {
    EXPECT_EQ(last_event_for_reply("Resuming speech"), (StateEvent{"idle", "", ""}));
    EXPECT_EQ(voice_state(), VoiceState::Idle);
}

TEST_F(HalvexRuntimeTest, AReplyThatOnlyLooksLikeTheResumeReplyIsSpoken) {
    speech.hold();  // still being spoken when the run ends
    EXPECT_EQ(last_event_for_reply("resuming speech"),
              (StateEvent{"speaking", "", "resuming speech"}));
    EXPECT_EQ(voice_state(), VoiceState::Speaking);
    ASSERT_TRUE(speech.wait_for_sentences(1));
}

TEST_F(HalvexRuntimeTest, ARecognizerErrorIsShownWholeAndSpokenAsItsFirstLine) {
    struct Case {
        std::string error;
        std::string spoken;
    };
    for (const Case& row :
         {Case{"Whisper executable not found at X", "Error: Whisper executable not found at X"},
          Case{"Whisper execution failed: bad model\nline two\nline three",
               "Error: Whisper execution failed: bad model"}}) {
        SCOPED_TRACE(row.error);
        forget_events();
        speech.clear();
        voice::set_voice_state(*shared->voice_state, VoiceState::Processing);
        fails(row.error);

        const auto ran = trigger();
        ASSERT_FALSE(ran);
        EXPECT_EQ(ran.error(), row.error);
        EXPECT_THAT(voice_events(), ElementsAre(StateEvent{"processing", "", "Transcribing..."},
                                                StateEvent{"idle", "", "Error: " + row.error}));
        EXPECT_EQ(voice_state(), VoiceState::Idle);
        EXPECT_THAT(dialogue(), ElementsAre(std::make_pair(std::string("Vorn"),
                                                           "Error: " + row.error)));
        EXPECT_THAT(speech.spoken(), ElementsAre(row.spoken));
        EXPECT_THAT(metric_names(), IsEmpty());
    }
}

TEST_F(HalvexRuntimeTest, TheIntentEntryIsWrittenOnlyWhenAReferenceWasResolved) {
    const auto seen = show_an_editor();

    hears("open notepad");
    ASSERT_TRUE(trigger());
    EXPECT_THAT(resolution_entries(), IsEmpty());
    ASSERT_TRUE(speech.wait_for_sentences(1));

    forget_events();
    voice::set_voice_state(*shared->voice_state, VoiceState::Processing);
    hears("close it");
    ASSERT_TRUE(trigger());
    ASSERT_EQ(seen->size(), 2u);
    EXPECT_NE((*seen)[1], "close it");
    EXPECT_THAT(resolution_entries(),
                ElementsAre("Context reference resolved: 'close it' -> '" + (*seen)[1] + "'"));
    // The dialogue keeps the words as heard.
    ASSERT_FALSE(dialogue().empty());
    EXPECT_EQ(dialogue().front(), std::make_pair(std::string("User"), std::string("close it")));
}

TEST_F(HalvexRuntimeTest, TheMemoryEngineReadsTheWordsAsHeard) {
    // With a model key the memory engine asks the model about each turn.
    ASSERT_TRUE((*db->lock())->set_setting("groq_api_key", "test-key"));
    models->model().set_fallback(test::FakeAnswer::reply("[]"));
    const auto seen = show_an_editor();

    hears("close it");
    ASSERT_TRUE(trigger());
    ASSERT_EQ(seen->size(), 1u);
    EXPECT_NE(seen->front(), "close it");
    const auto memory_prompts = [&] {
        std::vector<std::string> found;
        for (const std::string& prompt : models->model().prompts()) {
            if (prompt.starts_with("You are the Autonomous Memory Engine")) found.push_back(prompt);
        }
        return found;
    };
    ASSERT_TRUE(test::wait_until([&] { return !memory_prompts().empty(); }));
    const std::string prompt = memory_prompts().front();
    EXPECT_THAT(prompt, HasSubstr("User: \"close it\""));
    EXPECT_THAT(prompt, Not(HasSubstr(seen->front())));
}

TEST_F(HalvexRuntimeTest, TheTurnsTimingsCarryTheCommandsConfidence) {
    struct Case {
        std::optional<std::string> confidence_score;
        OrderedJson intent_score;
    };
    for (const Case& row : {Case{"0.8", 0.8}, Case{std::nullopt, 1.0}, Case{"nan", nullptr},
                            Case{"-inf", nullptr}}) {
        SCOPED_TRACE(row.confidence_score.value_or("none"));
        forget_events();
        voice::set_voice_state(*shared->voice_state, VoiceState::Processing);
        std::map<std::string, std::string> args{{"app_name", "notepad"}};
        if (row.confidence_score) args["confidence_score"] = *row.confidence_score;
        resolved = test::launch(args);
        hears("open notepad");
        ASSERT_TRUE(trigger());

        const auto timings = fresh("dev-perf");
        ASSERT_EQ(timings.size(), 1u);
        EXPECT_EQ(timings[0].payload["intent_score"], row.intent_score);
        EXPECT_TRUE(timings[0].payload["whisper_latency"].is_number_unsigned());
        ASSERT_TRUE(speech.wait_for_sentences(1));
        speech.clear();
    }
}

TEST_F(HalvexRuntimeTest, AStateMovedDuringTheRunIsLeftAsItIs) {
    // A wake-up while the command runs: the listener has set Listening.
    hears("open notepad");
    auto moving = std::make_shared<test::FakeResolver>(
        [this](const conversation_context::ResolvedCommand&) {
            voice::set_voice_state(*shared->voice_state, VoiceState::Listening);
            return resolved;
        });
    shared->services->resolver = moving;
    ASSERT_TRUE(trigger());
    const auto events = voice_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::get<2>(events.back()), "Executing command...");
    EXPECT_EQ(voice_state(), VoiceState::Listening);

    // A recognizer error with the state moved is shown, but the state stays.
    forget_events();
    voice::set_voice_state(*shared->voice_state, VoiceState::Idle);
    fails("Whisper executable not found at X");
    ASSERT_FALSE(trigger());
    EXPECT_THAT(voice_events(), ElementsAre(StateEvent{"processing", "", "Transcribing..."}));
    EXPECT_EQ(voice_state(), VoiceState::Idle);
}

TEST(HalvexRuntimeText, NonSpeechAndSpokenErrors) {
    for (const char* blank : {"", " \t", "[BLANK_AUDIO]", "(silence)", "[A] (b)"}) {
        EXPECT_TRUE(is_non_speech(blank)) << blank;
    }
    for (const char* words : {"open notepad", "[BLANK_AUDIO] hello", "(unclosed", "[x] y (z)"}) {
        EXPECT_FALSE(is_non_speech(words)) << words;
    }
    EXPECT_EQ(spoken_error_text("one\r\ntwo"), "Error: one");
    // Cut at 200 bytes, never inside a character: 199 ASCII bytes then a two-byte "é".
    const std::string long_error = std::string(199, 'a') + "\xC3\xA9" + "tail";
    EXPECT_EQ(spoken_error_text(long_error), "Error: " + std::string(199, 'a'));
}

}  // namespace
}  // namespace vh::halvex_runtime
