#include "pipeline/typed_entry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "environment_awareness/fake_snapshot_provider.hpp"
#include "pipeline/pipeline_fixture.hpp"
#include "voice/speech_style_engine.hpp"
#include "voice/tts.hpp"
#include "voice/voice_manager.hpp"

namespace vh::pipeline {
namespace {

using action_bus::ActionResponse;
using action_bus::ActionType;
using consciousness::PresenceState;
using conversation_context::DialogueTurn;
using conversation_context::ResolvedCommand;
using environment_awareness::EnvironmentContext;
using namespace std::chrono_literals;

const std::string kNote = "Apologies, let me do that with 'firefox' instead.";

// The desktop as the user sees it: a file open in an editor.
EnvironmentContext report_in_editor() {
    EnvironmentContext snapshot = environment_awareness::no_foreground_window_snapshot();
    snapshot.active_window = {42, "report.txt - Notepad", "notepad.exe"};
    snapshot.file.active_file = "report.txt";
    snapshot.app = {environment_awareness::AppCategory::Editor, "notepad.exe"};
    return snapshot;
}

// Gives back its snapshot and, at each capture, first lets the test look around.
class ObservingSnapshotProvider final : public environment_awareness::fake::FakeSnapshotProvider {
public:
    ObservingSnapshotProvider(EnvironmentContext snapshot, std::function<void()> observe)
        : FakeSnapshotProvider(std::move(snapshot)), observe_(std::move(observe)) {}

    EnvironmentContext capture() override {
        observe_();
        return FakeSnapshotProvider::capture();
    }

private:
    std::function<void()> observe_;
};

// The typed entry over a managed state whose replies are styled by the program's phrasing and
// style engines for a scripted Neutral user (so a plain reply stays as it is); the desktop
// handler answers "Successfully launched notepad" unless a test says otherwise.
class TypedEntryTest : public test::ManagedPipelineTest {
protected:
    TypedEntryTest() {
        shared->services->voice_manager = std::make_shared<voice::TemplateVoiceManager>();
        shared->services->speech_style = std::make_shared<voice::TableSpeechStyleEngine>();
        resolved = test::launch({{"app_name", "notepad"}});
        answer_with(ActionType::DesktopControl,
                    ActionResponse::succeeded("Successfully launched notepad"));
    }

    std::string send(std::string_view text) {
        return process_intent(text, *shared, managed->handle());
    }

    // The presence states announced so far, in order.
    std::vector<std::string> presence_changes() {
        std::vector<std::string> states;
        for (const auto& event : emitted("presence-state-change")) {
            states.push_back(event.payload["state"].get<std::string>());
        }
        return states;
    }

    PresenceState presence() { return **shared->presence->lock(); }

    // The stored dialogue but the bus's own "Executing action: ..." notes.
    test::Rows stored_turns() {
        return raw.rows(
            "SELECT sender, message FROM conversation_history WHERE message NOT LIKE "
            "'Executing action:%' ORDER BY id");
    }

    // The same from the conversation context.
    std::vector<std::pair<std::string, std::string>> context_turns() {
        std::vector<std::pair<std::string, std::string>> turns;
        for (const DialogueTurn& turn : (*conversation->lock())->history) {
            if (turn.text.starts_with("Executing action:")) continue;
            turns.emplace_back(turn.role, turn.text);
        }
        return turns;
    }

    // The console lines printed after the first `skip`.
    std::vector<std::string> out_lines_after(std::size_t skip) {
        const auto lines = capture.out_lines();
        return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(skip, lines.size())),
                lines.end()};
    }

    void store_model_key() { ASSERT_TRUE((*db->lock())->set_setting("groq_api_key", "test-key")); }
};

TEST_F(TypedEntryTest, EachStepSeesTheEffectsOfTheStepsBeforeIt) {
    struct AtCapture {
        int purges = 0;
        std::vector<std::pair<std::string, std::string>> context;
        test::Rows stored;
        std::vector<std::string> out;
    };
    std::optional<AtCapture> at_capture;
    const std::size_t earlier_lines = capture.out_lines().size();
    shared->services->snapshots =
        std::make_shared<ObservingSnapshotProvider>(report_in_editor(), [&] {
            at_capture = AtCapture{speech.purges(), context_turns(),
                                   stored_turns(), out_lines_after(earlier_lines)};
        });
    struct AtResolution {
        std::size_t corrections_checked = 0;
        PresenceState presence = PresenceState::Monitoring;
    };
    std::optional<AtResolution> at_resolution;
    resolver = std::make_shared<test::FakeResolver>([&](const ResolvedCommand&) {
        at_resolution = AtResolution{fakes.self_improvement->checked.count(), presence()};
        return resolved;
    });
    shared->services->resolver = resolver;

    EXPECT_EQ(send("open this file"), "Successfully launched notepad");

    // Speech was stopped, and the turn recorded in the context and the store, before the
    // desktop was read; the received text was printed first.
    ASSERT_TRUE(at_capture);
    EXPECT_EQ(at_capture->purges, 1);
    using Turns = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(at_capture->context, (Turns{{"User", "open this file"}}));
    EXPECT_EQ(at_capture->stored, (test::Rows{{"User", "open this file"}}));
    EXPECT_EQ(at_capture->out, (std::vector<std::string>{"open this file"}));
    const auto out = out_lines_after(earlier_lines);
    ASSERT_GE(out.size(), 2U);
    EXPECT_EQ(out[1], environment_awareness::to_log_json(report_in_editor()).dump());

    // The correction check saw the refreshed context.
    EXPECT_EQ(fakes.self_improvement->checked.all(), (std::vector<std::string>{"open this file"}));
    const auto seen = fakes.self_improvement->contexts.last();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->window_title, "report.txt - Notepad");
    EXPECT_EQ(seen->active_file, "report.txt");
    ASSERT_FALSE(seen->history.empty());
    EXPECT_EQ(seen->history.back().text, "open this file");

    // The command was resolved against that context, after the check, while Thinking.
    ASSERT_EQ(resolver->commands.count(), 1U);
    EXPECT_EQ(resolver->commands.last()->text, "open " + conversation_context::placeholder(1));
    EXPECT_EQ(resolver->commands.last()->values, (std::vector<std::string>{"report.txt"}));
    ASSERT_TRUE(at_resolution);
    EXPECT_EQ(at_resolution->corrections_checked, 1U);
    EXPECT_EQ(at_resolution->presence, PresenceState::Thinking);
    const auto changes = presence_changes();
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.front(), "Thinking");

    // The pipeline ran: its turn follows the user's.
    EXPECT_EQ(context_turns(), (Turns{{"User", "open this file"},
                                      {"Vorn", "Successfully launched notepad"}}));
    EXPECT_EQ(stored_turns(), (test::Rows{{"User", "open this file"},
                                          {"Vorn", "Successfully launched notepad"}}));
    EXPECT_EQ(fakes.self_improvement->outcomes.all(),
              (std::vector<std::pair<std::string, bool>>{{"open this file", true}}));
}

TEST_F(TypedEntryTest, ACorrectionRunsTheCorrectedCommandAndOnlyThePageSeesItsNote) {
    fakes.self_improvement->correction = intelligence::Correction{"open firefox", kNote};
    resolved = test::launch({{"app_name", "firefox"}});
    answer_with(ActionType::DesktopControl,
                ActionResponse::succeeded("Successfully launched firefox"));
    // With a key the memory task asks the model, which shows what the task was given.
    store_model_key();
    models->model().set_fallback(test::FakeAnswer::reply("[]"));

    const std::string reply = send("no, I meant firefox");
    EXPECT_EQ(reply, kNote + " Successfully launched firefox");
    ASSERT_EQ(resolver->commands.count(), 1U);
    EXPECT_EQ(resolver->commands.last()->text, "open firefox");
    EXPECT_EQ(fakes.self_improvement->outcomes.all(),
              (std::vector<std::pair<std::string, bool>>{{"open firefox", true}}));

    // The user's turn is what was typed; the assistant's turn is the reply without the note.
    const test::Rows turns{{"User", "no, I meant firefox"},
                           {"Vorn", "Successfully launched firefox"}};
    EXPECT_EQ(stored_turns(), turns);
    EXPECT_EQ(context_turns(), (std::vector<std::pair<std::string, std::string>>{
                                   {"User", "no, I meant firefox"},
                                   {"Vorn", "Successfully launched firefox"}}));
    wait_for_reply_threads();
    EXPECT_EQ(speech.spoken(), test::sentences_of({"Successfully launched firefox"}));

    // Memory capture gets the typed text and the reply the page got.
    ASSERT_TRUE(test::wait_until([&] { return !models->model().prompts().empty(); }));
    const std::string prompt = models->model().prompts().front();
    EXPECT_NE(prompt.find("User: \"no, I meant firefox\""), std::string::npos) << prompt;
    EXPECT_NE(prompt.find("Assistant: \"" + reply + "\""), std::string::npos) << prompt;
}

TEST_F(TypedEntryTest, TheOutcomeIsGradedByHowTheReplyWasMadeNotByItsWords) {
    struct Case {
        std::string text;
        std::optional<ActionResponse> handler;  // none: nothing understood, the model answers
        std::optional<std::string> model;       // none: no key stored
        std::string reply;
        bool success;
    };
    const Case cases[] = {
        {"search for it", ActionResponse::failed("Missing search query"), std::nullopt,
         "Missing search query", false},
        {"open notepad", ActionResponse::succeeded("Successfully launched notepad"),
         std::nullopt, "Successfully launched notepad", true},
        {"why did the build break", std::nullopt, "The build failed because of X",
         "The build failed because of X", true},
        {"why is the sky blue", std::nullopt, std::nullopt, std::string(kNotConfiguredReply),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " -> " + c.reply);
        if (c.handler) {
            resolved = test::launch({{"app_name", "notepad"}});
            answer_with(ActionType::DesktopControl, *c.handler);
        } else {
            resolved.reset();
        }
        ASSERT_TRUE((*db->lock())->set_setting("groq_api_key", c.model ? "test-key" : ""));
        if (c.model) models->model().set_fallback(test::FakeAnswer::reply(*c.model));

        EXPECT_EQ(send(c.text), c.reply);
        EXPECT_EQ(fakes.self_improvement->outcomes.last(), std::pair(c.text, c.success));
    }
}

TEST_F(TypedEntryTest, RepliesThatAreNotSpokenReturnToMonitoringAtOnce) {
    struct Case {
        std::string text;
        std::optional<std::string> handler_reply;  // for texts that reach the desktop handler
        std::string reply;
    };
    const Case cases[] = {
        {"stop everything now", std::nullopt, std::string(test::FakeEmergencyStop::kReply)},
        {"pause", std::nullopt, "There are no running tasks to pause."},
        {"brb = be right back", std::nullopt,
         "I have learned that 'brb' refers to 'be right back'."},
        {"speak faster", std::nullopt, "Setting speed to 1.1 multiplier."},
        {"open notepad", "", ""},
        {"open notepad", std::string(kResumingSpeech), std::string(kResumingSpeech)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " -> " + c.reply);
        if (c.handler_reply) {
            answer_with(ActionType::DesktopControl, ActionResponse::succeeded(*c.handler_reply));
        }
        const std::size_t before = presence_changes().size();
        EXPECT_EQ(send(c.text), c.reply);
        EXPECT_EQ(presence(), PresenceState::Monitoring);
        const auto changes = presence_changes();
        EXPECT_EQ(std::vector<std::string>(changes.begin() + static_cast<std::ptrdiff_t>(before),
                                           changes.end()),
                  (std::vector<std::string>{"Thinking", "Monitoring"}));
    }
    wait_for_reply_threads();
}

TEST_F(TypedEntryTest, ASpokenReplyReturnsToMonitoringOnceAfterSpeaking) {
    speech.hold();

    EXPECT_EQ(send("open notepad"), "Successfully launched notepad");
    ASSERT_TRUE(speech.wait_for_sentences(1));
    EXPECT_EQ(presence(), PresenceState::Speaking);
    EXPECT_EQ(presence_changes(), (std::vector<std::string>{"Thinking", "Speaking"}));

    speech.release();
    wait_for_reply_threads();
    EXPECT_EQ(presence(), PresenceState::Monitoring);
    EXPECT_EQ(presence_changes(), (std::vector<std::string>{"Thinking", "Speaking", "Monitoring"}));
}

TEST_F(TypedEntryTest, AReplyWithoutASpeakingThreadReturnsToMonitoringAtOnce) {
    const auto no_thread = [](std::function<void()>) {
        return Result<void>(err("could not start a thread"));
    };
    set_reply_speech_settings({std::chrono::minutes(5), no_thread});
    EXPECT_EQ(send("open notepad"), "Successfully launched notepad");
    EXPECT_EQ(presence(), PresenceState::Monitoring);
    EXPECT_EQ(presence_changes(), (std::vector<std::string>{"Thinking", "Monitoring"}));
    EXPECT_TRUE(speech.spoken().empty());
}

TEST_F(TypedEntryTest, APoisonedConversationStillRunsTheCommandUncorrectedAndUnresolved) {
    fakes.self_improvement->correction = intelligence::Correction{"open firefox", kNote};
    snapshots->set_snapshot(report_in_editor());
    conversation->poison_for_test();

    EXPECT_EQ(send("open this file"), "Successfully launched notepad");
    EXPECT_EQ(fakes.self_improvement->checked.count(), 0U);
    ASSERT_EQ(resolver->commands.count(), 1U);
    EXPECT_EQ(resolver->commands.last()->text, "open this file");
    EXPECT_TRUE(resolver->commands.last()->values.empty());
    EXPECT_EQ(fakes.self_improvement->outcomes.all(),
              (std::vector<std::pair<std::string, bool>>{{"open this file", true}}));
    // Only the context missed the turns; the store has both.
    EXPECT_EQ(stored_turns(), (test::Rows{{"User", "open this file"},
                                          {"Vorn", "Successfully launched notepad"}}));
}

TEST_F(TypedEntryTest, TheConsoleShowsOnlyTheLengthsOfTheClipboardAndTheSelection) {
    EnvironmentContext snapshot = report_in_editor();
    snapshot.clipboard = {"hunter2", "s3cr\xC3\xA9t"};
    snapshots->set_snapshot(snapshot);
    const std::size_t earlier_lines = capture.out_lines().size();

    EXPECT_EQ(send("open notepad"), "Successfully launched notepad");

    const auto out = out_lines_after(earlier_lines);
    ASSERT_GE(out.size(), 2U);
    EXPECT_NE(out[1].find(R"("clipboard":{"clipboard_text_length":7,"selected_text_length":6})"),
              std::string::npos)
        << out[1];
    for (const auto& line : capture.out_lines()) {
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
        EXPECT_EQ(line.find("s3cr"), std::string::npos) << line;
    }
    for (const auto& line : capture.err_lines()) {
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace vh::pipeline
