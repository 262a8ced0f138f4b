#include "intelligence/groq_client.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fake/map_env.hpp"
#include "platform/linux/curl_http_client.hpp"
#include "support/closed_port.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_http_server.hpp"

namespace vh::intelligence {
namespace {

using namespace std::chrono_literals;
using ::testing::StartsWith;

constexpr const char* kNotConfigured =
    "Groq API Key is not configured. Please add it in settings or a .env file.";

class GroqClientTest : public ::testing::Test {
protected:
    GroqClient client(std::optional<std::string> key, std::string model = "m") const {
        return GroqClient(std::move(key), std::move(model), http, options(), env);
    }
    GroqOptions options() const { return GroqOptions{.api_base = server.base_url()}; }

    // The answer to "p" when the service replies with `body` (status 200 unless given).
    Result<std::string> answer_to(std::string body, int status = 200) {
        server.respond(status, std::move(body));
        return client("sk").query("p");
    }

    test::FakeHttpServer server;
    std::shared_ptr<platform::HttpClient> http = std::make_shared<platform::CurlHttpClient>();
    platform::fake::MapEnv env;
    test::DiagCapture diag;
};

TEST_F(GroqClientTest, SendsThePromptAsOneUserMessage) {
    server.respond(200, R"({"choices":[{"message":{"content":"ok"}}]})");
    const std::string prompt = "He said \"hi\" \\ bye\ncaf\xC3\xA9";

    const auto answer = client("k\"e\\y", "m").query(prompt);

    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, "ok");
    EXPECT_EQ(diag.out_lines(),
              std::vector<std::string>{"GroqClient: Querying cloud model 'm'..."});
    ASSERT_EQ(server.requests().size(), 1u);
    const test::RecordedRequest seen = server.requests().front();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/openai/v1/chat/completions");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_EQ(seen.header("Authorization"), "Bearer k\"e\\y");
    EXPECT_EQ(seen.body,
              "{\"messages\":[{\"content\":\"He said \\\"hi\\\" \\\\ bye\\ncaf\xC3\xA9\","
              "\"role\":\"user\"}],\"model\":\"m\"}");
}

TEST_F(GroqClientTest, MissingKeySendsNothingAndPrintsNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> key;
        std::optional<std::string> env_key;
    };
    const Case cases[] = {
        {"absent, variable unset", std::nullopt, std::nullopt},
        {"absent, variable not UTF-8", std::nullopt, std::string("\xFF\xFE")},
        {"empty, variable set", std::string(), std::string("envkey")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::fake::MapEnv case_env;
        if (c.env_key) case_env.set("GROQ_API_KEY", *c.env_key);
        const auto answer = GroqClient(c.key, "m", http, options(), case_env).query("p");
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), kNotConfigured);
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(diag.out_lines().empty());
}

TEST_F(GroqClientTest, AbsentKeyFallsBackToTheEnvironment) {
    env.set("GROQ_API_KEY", "envkey");
    server.respond(200, R"({"choices":[{"message":{"content":"ok"}}]})");

    ASSERT_TRUE(client(std::nullopt).query("p"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().header("Authorization"), "Bearer envkey");
}

TEST_F(GroqClientTest, BadKeyOrBaseFailsBeforeAnyRequest) {
    struct Case {
        std::string key;
        std::string base;
        std::string expected;
    };
    const std::string base_text =
        "groq_api_base must be an https:// address (plain http only for 127.0.0.1, ::1 or "
        "localhost): ";
    const Case cases[] = {
        {"a\rb", server.base_url(), std::string(kApiKeyControlCharacters)},
        {"sk", "http://example.com", base_text + "http://example.com"},
        {"sk", "api.groq.com", base_text + "api.groq.com"},
        {"sk", "ftp://127.0.0.1", base_text + "ftp://127.0.0.1"},
        {"sk", "", base_text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        GroqOptions opts{.api_base = c.base};
        const auto answer = GroqClient(c.key, "m", http, opts, env).query("p");
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), c.expected);
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(diag.out_lines().empty());
}

TEST_F(GroqClientTest, BaseAddressCheckReadsTheParsedUrl) {
    const struct {
        const char* base;
        bool allowed;
    } cases[] = {
        {"https://api.groq.com", true},
        {"HTTPS://api.groq.com/", true},
        {"https://proxy.example/groq", true},
        {"http://127.0.0.1:8080", true},
        {"http://[::1]:8080", true},
        {"http://LOCALHOST", true},
        {"http://example.com", false},
        {"http://127.0.0.1.example.com", false},
        {"http://localhost@example.com", false},
        {"http://example.com/?127.0.0.1", false},
        {"https://", false},
        {"api.groq.com", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(check_api_base(c.base).has_value(), c.allowed);
    }
}

TEST_F(GroqClientTest, TrailingSlashOfTheBaseIsDropped) {
    server.respond(200, R"({"choices":[{"message":{"content":"ok"}}]})");
    const auto answer = GroqClient("sk", "m", http, GroqOptions{.api_base = server.base_url() + "/"},
                                   env)
                            .query("p");

    ASSERT_TRUE(answer) << answer.error();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().path, "/openai/v1/chat/completions");
}

TEST_F(GroqClientTest, RepliesAreReadIntoAnswersAndFailures) {
    struct Case {
        std::string body;
        int status;
        std::string expected;  // the answer, or the whole error text
        bool ok;
    };
    const auto extract = [](const std::string& raw) {
        return "Failed to extract completion text. Raw response: " + raw;
    };
    const Case cases[] = {
        {R"({"choices":[{"message":{"content":"  hi  "}}]})", 200, "  hi  ", true},
        {R"({"error":{"message":"Invalid API Key"}})", 401, "Groq API error: Invalid API Key",
         false},
        {R"({"error":null})", 200, "Groq API error: Unknown Groq API error", false},
        {R"({"error":{"message":5}})", 200, "Groq API error: Unknown Groq API error", false},
        {R"({"choices":[]})", 200, extract(R"({"choices":[]})"), false},
        {"[1,2]", 200, extract("[1,2]"), false},
        {R"({"choices":[{"message":{"content":7}}]})", 200,
         extract(R"({"choices":[{"message":{"content":7}}]})"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const auto answer = answer_to(c.body, c.status);
        ASSERT_EQ(answer.has_value(), c.ok) << answer.error();
        EXPECT_EQ(c.ok ? *answer : answer.error(), c.expected);
    }
}

TEST_F(GroqClientTest, ReplyThatIsNotJsonGivesTheParserTextAndAnExcerpt) {
    const std::string html = "<html><body>Internal Server Error</body></html>";
    const struct {
        std::string body;
        int status;
    } cases[] = {{R"({"a":1} x)", 200}, {"", 200}, {html, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto answer = answer_to(c.body, c.status);
        ASSERT_FALSE(answer);
        const std::string prefix = "Failed to parse Groq JSON response: ";
        const std::string raw = ". Raw: " + c.body;
        EXPECT_THAT(answer.error(), StartsWith(prefix));
        EXPECT_THAT(answer.error(), ::testing::EndsWith(raw));
        // Between them, the reader's own description of the fault.
        EXPECT_GT(answer.error().size(), prefix.size() + raw.size());
    }
}

TEST_F(GroqClientTest, ExcerptStopsBeforeACharacterCrossingByte500) {
    std::string body(499, 'x');
    body += "\xC3\xA9";  // bytes 499 and 500
    body += std::string(600 - body.size(), 'y');

    const auto answer = answer_to(body);

    ASSERT_FALSE(answer);
    const std::string marker = ". Raw: ";
    const auto at = answer.error().rfind(marker);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(answer.error().substr(at + marker.size()), std::string(499, 'x'));
}

TEST_F(GroqClientTest, NoServiceGivesCurlFailedWithLibcurlText) {
    const std::string base = "http://127.0.0.1:" + std::to_string(test::closed_local_port());
    const auto answer = GroqClient("sk", "m", http, GroqOptions{.api_base = base}, env).query("p");

    ASSERT_FALSE(answer);
    EXPECT_THAT(answer.error(), StartsWith("curl failed: "));
    EXPECT_GT(answer.error().size(), std::string("curl failed: ").size());
}

TEST_F(GroqClientTest, WithoutAnHttpClientNothingIsSentAndTheAnswerSaysWhy) {
    server.respond(200, R"({"choices":[{"message":{"content":"ok"}}]})");
    const auto answer = GroqClient("sk", "m", nullptr, options(), env).query("p");

    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), kNoHttpClient);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(GroqClientTest, SlowServiceGivesTheTimeLimitText) {
    server.set_delay(3s);
    GroqOptions opts = options();
    opts.total_timeout = 1s;

    const auto answer = GroqClient("sk", "m", http, opts, env).query("p");

    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(),
              "curl failed: the language-model service did not answer within the time limit "
              "(connect 10 s, total 1 s)");
}

TEST_F(GroqClientTest, QueriesFromSeveralThreadsRunAtOnce) {
    server.respond(200, R"({"choices":[{"message":{"content":"same"}}]})");
    server.set_delay(200ms);
    std::vector<Result<std::string>> answers(4, err("not run"));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        threads.emplace_back([&, i] {
            answers[i] = client("sk").query("prompt " + std::to_string(i));
        });
    }
    for (auto& thread : threads) thread.join();

    for (const auto& answer : answers) {
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(*answer, "same");
    }
    std::vector<std::string> bodies;
    for (const auto& request : server.requests()) bodies.push_back(request.body);
    std::sort(bodies.begin(), bodies.end());
    ASSERT_EQ(bodies.size(), 4u);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_EQ(bodies[i], groq_request_body("m", "prompt " + std::to_string(i)));
    }
}

}  // namespace
}  // namespace vh::intelligence
