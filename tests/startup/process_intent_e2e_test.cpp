// Typed commands through the built program: the page's "process_intent" request answered over
// the line protocol, with the fake desktop and a language-model service on this machine.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.hpp"
#include "database/store_fixture.hpp"
#include "paths.hpp"
#include "support/fake_http_server.hpp"
#include "support/driver_requests.hpp"
#include "support/headless_driver.hpp"
#include "support/program_home.hpp"

namespace vh::test {
namespace {

constexpr const char* kModelAnswer = "Hello! How can I help you today?";

// The program with a language-model key and its service on 127.0.0.1 (answering every question
// with kModelAnswer), and the command center open.
class ProcessIntentEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const Json message = {{"role", "assistant"}, {"content", kModelAnswer}};
        const Json choice = {{"message", message}};
        server.respond(200, Json{{"choices", Json::array({choice})}}.dump());
        ASSERT_EQ(answer(request_line(101, "main", "save_settings",
                                      {{"settings", {{"groq_api_key", "test-key"}}}})),
                  Json::parse(R"({"id":101,"ok":true,"value":null})"));
        {
            RawDb store(database_path());
            store.exec("PRAGMA busy_timeout = 5000");
            store.exec("INSERT OR REPLACE INTO settings (key, value) VALUES ('groq_api_base', '" +
                       server.base_url() + "')");
        }
        const Json shown =
            answer(request_line(102, "main", "show_command_center", Json::object()));
        ASSERT_EQ(shown.value("ok", false), true) << shown.dump();
    }

    // Every session ends normally once its input is closed.
    void TearDown() override {
        const DriverEnd end = driver.wait();
        EXPECT_EQ(end.exit_code, 0) << end.err;
    }

    std::string database_path() const {
        return (std::filesystem::path(home.local()) / "vorn_halvex_os" / paths::kDatabaseFile)
            .string();
    }

    // Sends the line and reads up to its answer; the events read on the way are kept.
    Json answer(const std::string& line) { return answer_to(driver, line, events); }

    // The typed command from the command center, answered.
    Json type(int id, const std::string& text) {
        return answer(request_line(id, "command_center", "process_intent", {{"text", text}}));
    }

    std::vector<Json> events_named(const std::string& name) const {
        std::vector<Json> found;
        for (const Json& event : events) {
            if (event.value("event", "") == name) found.push_back(event["payload"]);
        }
        return found;
    }

    // The user message of every request the language-model service received.
    std::vector<std::string> model_questions() const {
        std::vector<std::string> questions;
        for (const auto& received : server.requests()) {
            const Json body = Json::parse(received.body, nullptr, false);
            if (body.is_discarded() || !body.contains("messages")) continue;
            for (const Json& message : body["messages"]) {
                if (message.value("role", "") == "user") {
                    questions.push_back(message.value("content", ""));
                }
            }
        }
        return questions;
    }

    FakeHttpServer server;
    ProgramHome home;
    HeadlessDriver driver{[this] {
        DriverOptions options = home.options();
        options.env.emplace_back("GROQ_API_KEY", std::nullopt);
        return options;
    }()};
    std::vector<Json> events;
};

TEST_F(ProcessIntentEndToEnd, OpenNotepadLaunchesItAndRecordsTheTask) {
    const Json reply = type(1, "open notepad");
    EXPECT_EQ(reply, Json::parse(R"({"id":1,"ok":true,"value":"Successfully launched notepad"})"));

    const auto completions = events_named("action-complete");
    ASSERT_EQ(completions.size(), 1U);
    EXPECT_EQ(completions[0],
              Json::parse(R"({"action_id":"launch_app","success":true,"error":null})"));
    const auto dialogue = events_named("dialogue-event");
    EXPECT_TRUE(std::any_of(dialogue.begin(), dialogue.end(), [](const Json& payload) {
        return payload.value("sender", "") == "Vorn" &&
               payload.value("message", "") == "Successfully launched notepad";
    })) << Json(dialogue).dump();

    RawDb store(database_path());
    EXPECT_EQ(store.count("task_executions"), 1);
}

TEST_F(ProcessIntentEndToEnd, ARememberedFactIsRecalled) {
    const Json stored = type(1, "Remember: Tuesday is the deadline");
    EXPECT_EQ(stored.value("ok", false), true) << stored.dump();
    EXPECT_TRUE(stored.value("value", "").starts_with("Memory stored successfully with ID: "))
        << stored.dump();

    const Json recalled = type(2, "What is Tuesday?");
    EXPECT_EQ(recalled.value("ok", false), true) << recalled.dump();
    EXPECT_NE(recalled.value("value", "").find("Tuesday is the deadline"), std::string::npos)
        << recalled.dump();
}

TEST_F(ProcessIntentEndToEnd, AnythingElseIsAskedOfTheLanguageModel) {
    const Json reply = type(1, "hello there");
    EXPECT_EQ(reply, (Json{{"id", 1}, {"ok", true}, {"value", kModelAnswer}}));
    const auto questions = model_questions();
    EXPECT_TRUE(std::any_of(questions.begin(), questions.end(), [](const std::string& question) {
        return question.ends_with("User request: hello there");
    })) << Json(questions).dump();
}

}  // namespace
}  // namespace vh::test
