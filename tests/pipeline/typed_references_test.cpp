// Typed commands through the whole understanding road (the program's own state, intent engine,
// action handlers and memory engine) with a desktop whose last application, file and address are
// known: references become values only in command slots; the control phrases, the language model
// and the memory store see the text as typed.

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "action_bus/groq_reasoning_handler.hpp"
#include "app_state.hpp"
#include "environment_awareness/fake_snapshot_provider.hpp"
#include "intelligence/language_model.hpp"
#include "pipeline/resolved_command_pipeline.hpp"
#include "pipeline/typed_entry.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/linux/system_clock.hpp"
#include "shell/app.hpp"
#include "shell/headless/recording_backend.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_command_services.hpp"
#include "support/fake_speech.hpp"
#include "support/temp_dir.hpp"

namespace vh::pipeline {
namespace {

using environment_awareness::EnvironmentContext;
using platform::fake::AppsCall;

constexpr std::string_view kMemoryPromptStart = "You are the Autonomous Memory Engine";

// A language model that answers by a function of the prompt and records the other prompts (the
// memory engine's extraction prompts are answered but not recorded).
class PromptModels final : public intelligence::LanguageModelFactory {
public:
    using Answer = std::function<std::string(std::string_view prompt)>;

    void answer_memory_with(Answer answer) {
        std::lock_guard lock(shared_->mutex);
        shared_->memory_answer = std::move(answer);
    }
    std::vector<std::string> questions() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->questions;
    }

    std::unique_ptr<intelligence::LanguageModel> create(
        const intelligence::GroqSettings& /*settings*/) const override {
        return std::make_unique<Model>(shared_);
    }

private:
    struct Shared {
        mutable std::mutex mutex;
        Answer memory_answer = [](std::string_view) { return std::string("[]"); };
        std::vector<std::string> questions;
    };
    class Model final : public intelligence::LanguageModel {
    public:
        explicit Model(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
        Result<std::string> query(std::string_view prompt) override {
            std::lock_guard lock(shared_->mutex);
            if (prompt.starts_with(kMemoryPromptStart)) return shared_->memory_answer(prompt);
            shared_->questions.emplace_back(prompt);
            return std::string("It is noon.");
        }

    private:
        std::shared_ptr<Shared> shared_;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

// Chrome in front showing a page, with a file named in its title: last app, file and URL set.
EnvironmentContext chrome_with_a_page() {
    EnvironmentContext snapshot = environment_awareness::no_foreground_window_snapshot();
    snapshot.active_window = {7, "report.txt - Chrome", "chrome.exe"};
    snapshot.file.active_file = "report.txt";
    snapshot.browser.is_browser = true;
    snapshot.browser.url = "https://example.com/page";
    snapshot.app = {environment_awareness::AppCategory::Browser, "chrome.exe"};
    return snapshot;
}

// The program's state on the fake desktop, with a language-model key, managed by an application
// so the memory task finds it; the emergency stop and the correction check are recorders.
class TypedReferencesTest : public ::testing::Test {
protected:
    TypedReferencesTest() {
        fakes.env->set("LOCALAPPDATA", local.path().string());
        fakes.env->set("HOME", home.path().string());
        app_state::AppStateOptions options;
        options.platform = fakes.platform();
        // The bus waits for the model's answer on its clock: real time, not the fake's.
        options.platform.clock = std::make_shared<platform::SystemClock>();
        auto built = app_state::build_app_state(options);
        if (!built) throw std::runtime_error(built.error());
        state = std::move(*built);
        state->services->emergency_stop = services.emergency;
        state->services->self_improvement = services.self_improvement;
        state->services->snapshots = snapshots;
        state->services->language_models = models;
        state->action_bus->register_handler(
            action_bus::ActionType::GroqReasoning,
            std::make_shared<action_bus::GroqReasoningHandler>(state->db, models));
        if (!(*state->db->lock())->set_setting("groq_api_key", "test-key")) {
            throw std::runtime_error("cannot store the key");
        }
        fakes.apps->set_kill_result(1);
        auto managed = shell::Builder(fakes.platform(), shell::headless::recording_backend())
                           .manage(state)
                           .build(*shell::build_context());
        if (!managed) throw std::runtime_error(managed.error());
        app = std::move(*managed);
    }
    ~TypedReferencesTest() override { wait_for_reply_threads(); }

    std::string send(std::string_view text) { return process_intent(text, *state, app->handle()); }

    std::vector<std::string> memories() {
        auto rows = (*state->db->lock())->get_all_memories_raw();
        EXPECT_TRUE(rows);
        std::vector<std::string> contents;
        if (!rows) return contents;
        for (const auto& row : *rows) contents.push_back(row.content);
        return contents;
    }

    bool memories_reach(std::size_t count) {
        return test::wait_until([&] { return memories().size() >= count; });
    }

    test::DiagCapture capture;
    test::FakeSpeech speech;
    test::TempDir local{"vh-local-"};
    test::TempDir home{"vh-home-"};
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    test::FakeCommandServices services;
    std::shared_ptr<environment_awareness::fake::FakeSnapshotProvider> snapshots =
        std::make_shared<environment_awareness::fake::FakeSnapshotProvider>(chrome_with_a_page());
    std::shared_ptr<PromptModels> models = std::make_shared<PromptModels>();
    std::shared_ptr<app_state::AppState> state;
    std::unique_ptr<shell::App> app;
};

TEST_F(TypedReferencesTest, ReferencesAreValuesOnlyInCommandSlots) {
    // The context knows what "it" and "that" would point at.
    send("hello");
    {
        auto context = state->conversation->lock();
        ASSERT_TRUE(context);
        EXPECT_EQ((*context)->last_app, "chrome.exe");
        EXPECT_EQ((*context)->last_file, "report.txt");
        EXPECT_EQ((*context)->last_url, "https://example.com/page");
    }

    EXPECT_EQ(send("shut it down"), test::FakeEmergencyStop::kReply);
    EXPECT_EQ(services.emergency->triggers.count(), 1U);

    EXPECT_EQ(send("forget that"), "Okay.");

    const std::size_t asked = models->questions().size();
    EXPECT_EQ(send("what time is it"), "It is noon.");
    const auto questions = models->questions();
    ASSERT_EQ(questions.size(), asked + 1);
    EXPECT_TRUE(questions.back().ends_with("User request: what time is it")) << questions.back();

    const std::string stored = send("remember that I prefer dark mode");
    EXPECT_TRUE(stored.starts_with("Memory stored successfully with ID: ")) << stored;
    EXPECT_EQ(memories(), (std::vector<std::string>{"I prefer dark mode"}));

    EXPECT_EQ(send("close it"), "Closed chrome");
    const auto calls = fakes.apps->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), AppsCall{AppsCall::Kind::Kill, "chrome.exe"}),
              calls.end());
}

TEST_F(TypedReferencesTest, WithNoWindowInFrontTheWordItStays) {
    snapshots->set_snapshot(environment_awareness::no_foreground_window_snapshot());
    EXPECT_EQ(send("it is cold"), "It is noon.");
    const auto questions = models->questions();
    ASSERT_FALSE(questions.empty());
    EXPECT_TRUE(questions.back().ends_with("User request: it is cold")) << questions.back();
    EXPECT_EQ(questions.back().find("unknown"), std::string::npos) << questions.back();
}

TEST_F(TypedReferencesTest, ChainsAndMemories) {
    // The turn that stores "Ana likes tea" is also read by the model, which finds that fact
    // again (differently written) and one new one; every other turn holds nothing to keep.
    models->answer_memory_with([](std::string_view prompt) {
        if (prompt.find("User: \"Remember: Ana likes tea\"") == std::string_view::npos) {
            return std::string("[]");
        }
        return std::string(R"([{"content":"ana likes tea."},{"content":"Ana drinks tea daily"}])");
    });
    const struct Row {
        std::string text;
        std::optional<std::string> reply;  // none: checked below
        std::vector<std::string> memories;
    } rows[] = {
        {"go to example.com and then ", std::nullopt, {}},
        {"remember", "What should I remember?", {}},
        // A shouted word reads as anger, and the reply is worded for it.
        {"REMEMBER:",
         "I apologize. Let us address this concern immediately: What should I remember?",
         {}},
        {"Remember: Ana likes tea", "Memory stored successfully with ID: 1",
         {"Ana likes tea", "Ana drinks tea daily"}},
        {"What is Ana?", std::nullopt, {"Ana likes tea", "Ana drinks tea daily"}},
    };
    std::vector<std::string> replies;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        replies.push_back(send(row.text));
        if (row.reply) {
            EXPECT_EQ(replies.back(), *row.reply);
        }
        ASSERT_TRUE(memories_reach(row.memories.size()));
        EXPECT_EQ(memories(), row.memories);
    }

    // The address is example.com, without the dangling "and then".
    const auto lines = capture.out_lines();
    const auto dispatched = [&lines](std::string_view fragment) {
        return std::any_of(lines.begin(), lines.end(), [fragment](const std::string& line) {
            return line.starts_with("ActionBus: Dispatching action") &&
                   line.find(fragment) != std::string::npos;
        });
    };
    EXPECT_TRUE(dispatched("\"url\": \"example.com\"}"));
    EXPECT_FALSE(dispatched("and then"));

    // The recall says each fact once.
    const std::string& recall = replies.back();
    for (const std::string fact : {"Ana likes tea", "Ana drinks tea daily"}) {
        const std::size_t first = recall.find(fact);
        ASSERT_NE(first, std::string::npos) << recall;
        EXPECT_EQ(recall.find(fact, first + 1), std::string::npos) << recall;
    }
}

}  // namespace
}  // namespace vh::pipeline
