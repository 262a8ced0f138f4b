#include "intelligence/language_model.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "database/store_fixture.hpp"
#include "platform/fake/map_env.hpp"
#include "platform/linux/curl_http_client.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_http_server.hpp"

namespace vh::intelligence {
namespace {

class ReadGroqSettings : public test::OpenStoreTest {
protected:
    void SetUp() override { raw.exec("DELETE FROM settings"); }
};

TEST_F(ReadGroqSettings, EmptyTableGivesTheDefaults) {
    const GroqSettings settings = read_groq_settings(db);
    EXPECT_EQ(settings.api_key, std::nullopt);
    EXPECT_EQ(settings.model, "llama-3.1-8b-instant");
    EXPECT_EQ(settings.api_base, "https://api.groq.com");
}

TEST_F(ReadGroqSettings, StoredValuesWinAndBlanksReadAsMissing) {
    struct Case {
        const char* name;
        std::string key, model, base;
        GroqSettings expected;
    };
    const Case cases[] = {
        {"all set", "sk-1", "m", "http://127.0.0.1:9", {"sk-1", "m", "http://127.0.0.1:9"}},
        {"blank", " ", "\t", "", {std::nullopt, "llama-3.1-8b-instant", "https://api.groq.com"}},
        {"key kept untrimmed", " sk ", "m", " ", {" sk ", "m", "https://api.groq.com"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.set_setting("groq_api_key", c.key));
        ASSERT_TRUE(db.set_setting("groq_model", c.model));
        ASSERT_TRUE(db.set_setting("groq_api_base", c.base));
        EXPECT_EQ(read_groq_settings(db), c.expected);
    }
}

TEST_F(ReadGroqSettings, UnreadableStoreGivesTheDefaults) {
    ASSERT_TRUE(db.set_setting("groq_api_key", "sk-1"));
    raw.exec("DROP TABLE settings");
    EXPECT_EQ(read_groq_settings(db), GroqSettings{});
}

TEST(CheckApiKey, RefusesControlCharactersOnly) {
    struct Case {
        const char* name;
        std::string key;
        bool allowed;
    };
    const Case cases[] = {
        {"plain", "gsk_AbC123", true},
        {"empty", "", true},
        {"blank and non-ASCII", "k\xC3\xA9y \xC2\xA0x", true},  // é, U+00A0
        {"line feed", "a\nb", false},
        {"carriage return", "a\rb", false},
        {"tab", "\tkey", false},
        {"NUL", std::string("a\0b", 3), false},
        {"unit separator U+001F", "a\x1F", false},
        {"delete U+007F", "a\x7F", false},
        {"U+0080", "a\xC2\x80", false},
        {"U+009F", "a\xC2\x9F", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto checked = check_api_key(c.key);
        EXPECT_EQ(checked.has_value(), c.allowed);
        if (!c.allowed) {
            EXPECT_EQ(checked.error(),
                      "Groq API key contains control characters (such as a line break); enter the "
                      "key again in settings.");
        }
    }
}

TEST(GroqFactory, BuildsClientsFromTheSettingsAndTheEnvironment) {
    test::FakeHttpServer server;
    test::DiagCapture diag;
    server.respond(200, R"({"choices":[{"message":{"content":"ok"}}]})");
    auto env = std::make_shared<platform::fake::MapEnv>();
    env->set("GROQ_API_KEY", "envkey");
    const auto factory = make_groq_factory(env, std::make_shared<platform::CurlHttpClient>());

    const auto stored = factory->create({"sk-1", "m1", server.base_url()})->query("p");
    const auto from_env = factory->create({std::nullopt, "m2", server.base_url()})->query("p");

    ASSERT_TRUE(stored) << stored.error();
    ASSERT_TRUE(from_env) << from_env.error();
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer sk-1");
    EXPECT_NE(requests[0].body.find("\"model\":\"m1\""), std::string::npos);
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer envkey");
    EXPECT_NE(requests[1].body.find("\"model\":\"m2\""), std::string::npos);
}

}  // namespace
}  // namespace vh::intelligence
