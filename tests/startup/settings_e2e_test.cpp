// The language-model key through the built program and its real secret store: a key an older
// version kept in clear is sealed by the form's next save, and a key whose secret key file was
// lost counts as not set instead of being sent.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.hpp"
#include "database/store_fixture.hpp"
#include "paths.hpp"
#include "support/driver_requests.hpp"
#include "support/fake_http_server.hpp"
#include "support/headless_driver.hpp"
#include "support/program_home.hpp"

namespace vh::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMask = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

class SettingsEndToEnd : public ::testing::Test {
protected:
    SettingsEndToEnd() {
        const Json message = {{"role", "assistant"}, {"content", "An answer."}};
        server.respond(200, Json{{"choices", Json::array({Json{{"message", message}}})}}.dump());
    }

    DriverOptions options() const {
        DriverOptions options = home.options();
        options.env.emplace_back("GROQ_API_KEY", std::nullopt);
        return options;
    }
    fs::path folder() const { return fs::path(home.local()) / "vorn_halvex_os"; }
    std::string database_path() const { return (folder() / paths::kDatabaseFile).string(); }

    // Sets rows directly in the store, beside the running program.
    void set_rows(const std::vector<std::pair<std::string, std::string>>& rows) {
        RawDb store(database_path());
        store.exec("PRAGMA busy_timeout = 5000");
        for (const auto& [key, value] : rows) {
            store.exec("INSERT OR REPLACE INTO settings (key, value) VALUES ('" + key + "', '" +
                       value + "')");
        }
    }
    std::string stored_key() {
        RawDb store(database_path());
        store.exec("PRAGMA busy_timeout = 5000");
        return store.scalar("SELECT value FROM settings WHERE key = 'groq_api_key'").value_or("");
    }

    Json call(HeadlessDriver& driver, int id, const std::string& cmd, const Json& args) {
        return answer_to(driver, request_line(id, "main", cmd, args), events);
    }

    // The Authorization header of every request the language-model service received.
    std::vector<std::string> authorizations() const {
        std::vector<std::string> seen;
        for (const auto& request : server.requests()) {
            seen.push_back(request.header("Authorization").value_or("(none)"));
        }
        return seen;
    }

    FakeHttpServer server;
    ProgramHome home;
    std::vector<Json> events;
};

TEST_F(SettingsEndToEnd, AKeyKeptInClearIsSealedBySavingWhatTheFormLoaded) {
    HeadlessDriver driver(options());
    // Its store is open once it answers.
    ASSERT_EQ(call(driver, 0, "load_settings", Json::object()).value("ok", false), true);
    set_rows({{"groq_api_key", "gsk_kept_in_clear"}, {"groq_api_base", server.base_url()}});

    const Json loaded = call(driver, 1, "load_settings", Json::object());
    ASSERT_EQ(loaded.value("ok", false), true) << loaded.dump();
    EXPECT_EQ(loaded["value"]["groq_api_key"], kMask);
    const Json saved = call(driver, 2, "save_settings", {{"settings", loaded["value"]}});
    EXPECT_EQ(saved, Json::parse(R"({"id":2,"ok":true,"value":null})"));

    const std::string sealed = stored_key();
    EXPECT_TRUE(sealed.starts_with("vh1:")) << sealed;
    EXPECT_EQ(sealed.find("gsk_kept_in_clear"), std::string::npos);
    EXPECT_EQ(call(driver, 3, "load_settings", Json::object()), (Json{{"id", 3}, {"ok", true},
                                                                      {"value", loaded["value"]}}));

    // The sealed key is still the key the service gets.
    const Json reply = call(driver, 4, "process_intent", {{"text", "hello there"}});
    EXPECT_EQ(reply.value("ok", false), true) << reply.dump();
    // The turn may also be read for memories in the background, a second request with the
    // same key, which may or may not have arrived by now.
    const std::vector<std::string> seen = authorizations();
    ASSERT_FALSE(seen.empty());
    for (const std::string& authorization : seen) {
        EXPECT_EQ(authorization, "Bearer gsk_kept_in_clear");
    }
    EXPECT_EQ(driver.wait().exit_code, 0);
}

TEST_F(SettingsEndToEnd, AKeyWhoseSecretKeyFileWasLostIsNotSentAndMustBeEnteredAgain) {
    {
        HeadlessDriver first(options());
        EXPECT_EQ(call(first, 1, "save_settings", {{"settings", {{"groq_api_key", "gsk_lost"}}}}),
                  Json::parse(R"({"id":1,"ok":true,"value":null})"));
        set_rows({{"groq_api_base", server.base_url()}});
        EXPECT_EQ(first.wait().exit_code, 0);
    }
    ASSERT_TRUE(stored_key().starts_with("vh1:"));
    fs::remove(folder() / "secret.key");

    HeadlessDriver driver(options());
    const Json loaded = call(driver, 1, "load_settings", Json::object());
    ASSERT_EQ(loaded.value("ok", false), true) << loaded.dump();
    EXPECT_EQ(loaded["value"]["groq_api_key"], "");
    const Json reply = call(driver, 2, "process_intent", {{"text", "hello there"}});
    EXPECT_EQ(reply.value("ok", false), true) << reply.dump();
    EXPECT_EQ(call(driver, 3, "load_settings", Json::object())["value"]["groq_api_key"], "");
    EXPECT_TRUE(server.requests().empty()) << Json(authorizations()).dump();

    // Entered again, the key is sealed under the new secret key and sent.
    EXPECT_EQ(call(driver, 4, "save_settings", {{"settings", {{"groq_api_key", "gsk_again"}}}}),
              Json::parse(R"({"id":4,"ok":true,"value":null})"));
    EXPECT_EQ(call(driver, 5, "process_intent", {{"text", "hello there"}}).value("ok", false),
              true);

    // Once the run has ended, its background work (the turn's memory extraction asks the model
    // too) is done: every request carried the key entered again.
    const DriverEnd end = driver.wait();
    EXPECT_EQ(end.exit_code, 0) << end.err;
    const std::vector<std::string> sent = authorizations();
    EXPECT_FALSE(sent.empty());
    for (const std::string& header : sent) EXPECT_EQ(header, "Bearer gsk_again");
    const std::string line =
        "Settings: the stored Groq API key can no longer be unsealed (its secret key file was "
        "lost or replaced); it is treated as not set: enter the key again in settings.\n";
    const auto first_line = end.err.find(line);
    EXPECT_NE(first_line, std::string::npos) << end.err;
    EXPECT_EQ(end.err.find(line, first_line + 1), std::string::npos) << end.err;
}

}  // namespace
}  // namespace vh::test
