#include "action_bus/groq_reasoning_handler.hpp"

#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "action_bus/bus_fixture.hpp"
#include "database/store_fixture.hpp"
#include "platform/fake/map_env.hpp"
#include "platform/linux/curl_http_client.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_http_server.hpp"
#include "support/fake_language_model.hpp"
#include "rt/spawn.hpp"
#include "support/recording_app.hpp"

namespace vh::action_bus {
namespace {

using namespace std::chrono_literals;

const std::string kAssistantPrompt =
    "System context: You are VORN OS, in Assistant mode. Be helpful, clear, and structured.. "
    "User request: ";

ActionRequest query_request(std::map<std::string, std::string> args,
                            std::string action_id = "query") {
    return {ActionType::GroqReasoning, "groq", std::move(action_id), std::move(args), {}, {}};
}

class GroqHandlerTest : public ::testing::Test {
protected:
    void store_setting(const char* key, const char* value) {
        auto locked = db->lock();
        ASSERT_TRUE(locked);
        ASSERT_TRUE((*locked)->set_setting(key, value));
    }

    HandlerResult run(const ActionRequest& request) {
        return handler.execute(request, app.handle());
    }

    vh::test::TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());
    std::shared_ptr<vh::test::FakeLanguageModelFactory> models =
        std::make_shared<vh::test::FakeLanguageModelFactory>();
    vh::test::RecordingApp app;
    vh::test::DiagCapture capture;
    GroqReasoningHandler handler{db, models};
};

TEST_F(GroqHandlerTest, AsksTheModelWithTheAssistantPersonaAndTheStoredSettings) {
    models->model().push_reply("General Kenobi");
    const auto result = run(query_request({{"prompt", "hello there"}}));
    ASSERT_FALSE(result.is_ready());
    EXPECT_EQ(result.wait(), ActionResponse::succeeded("General Kenobi"));
    EXPECT_EQ(models->model().prompts(),
              std::vector<std::string>{kAssistantPrompt + "hello there"});
    EXPECT_EQ(models->settings(), std::vector<intelligence::GroqSettings>{{}});
    EXPECT_EQ(models->settings()[0].api_key, std::nullopt);
    EXPECT_EQ(models->settings()[0].model, "llama-3.1-8b-instant");

    store_setting("groq_api_key", "sk-stored");
    store_setting("groq_model", "m");
    models->model().push_reply("again");
    EXPECT_EQ(run(query_request({{"prompt", "p"}})).wait(), ActionResponse::succeeded("again"));
    EXPECT_EQ(models->settings().back().api_key, "sk-stored");
    EXPECT_EQ(models->settings().back().model, "m");
}

TEST_F(GroqHandlerTest, ThePersonaFollowsTheExactPersonality) {
    struct Case {
        const char* personality;
        std::string persona;
    };
    const std::string assistant =
        "You are VORN OS, in Assistant mode. Be helpful, clear, and structured.";
    const Case cases[] = {
        {"friendly",
         "You are VORN OS, in Friendly mode. Be warm, supportive, enthusiastic, and cheerful. Use "
         "emojis like \xF0\x9F\x98\x8A or \xF0\x9F\x9A\x80 where appropriate."},
        {"companion",
         "You are VORN OS, in Companion mode. Be highly conversational, empathetic, personal, and "
         "talk like a close friend who is collaborating with the user."},
        {"professional",
         "You are VORN OS, in Professional mode. Be extremely concise, direct, technical, and "
         "developer-focused. Avoid conversational filler or introductory phrases."},
        {"Friendly", assistant},
        {"developer", assistant},
        {"friendly ", assistant},
    };
    models->model().set_fallback(vh::test::FakeAnswer::reply("ok"));
    for (const Case& c : cases) {
        store_setting("voice_personality", c.personality);
        EXPECT_EQ(run(query_request({{"prompt", "q"}})).wait(), ActionResponse::succeeded("ok"));
        EXPECT_EQ(models->model().prompts().back(),
                  "System context: " + c.persona + ". User request: q")
            << '"' << c.personality << '"';
    }
}

TEST_F(GroqHandlerTest, VerbAndPromptFailuresAnswerReadyWithoutAModel) {
    struct Case {
        ActionRequest request;
        std::string error;
    };
    const Case cases[] = {
        {query_request({{"prompt", "x"}}, "prompt"), "Unsupported Groq reasoning action: prompt"},
        {query_request({{"prompt", "x"}}, "Query"), "Unsupported Groq reasoning action: Query"},
        {query_request({{"query", "x"}}), "Missing prompt argument"},
        {query_request({{"prompt", ""}}), "Missing prompt argument"},
    };
    for (const Case& c : cases) {
        const auto result = run(c.request);
        ASSERT_TRUE(result.is_ready()) << c.error;
        EXPECT_EQ(result.response(), ActionResponse::failed(c.error));
    }
    EXPECT_TRUE(models->settings().empty());
}

TEST_F(GroqHandlerTest, ModelErrorsAndExceptionsBecomeFailures) {
    models->model().push_error("Groq API error: Invalid API Key");
    EXPECT_EQ(run(query_request({{"prompt", "p"}})).wait(),
              ActionResponse::failed("Groq API error: Invalid API Key"));
    models->model().push(vh::test::FakeAnswer::thrown("boom"));
    EXPECT_EQ(run(query_request({{"prompt", "p"}})).wait(),
              ActionResponse::failed("Thread execution failed: task failed: boom"));
}

TEST_F(GroqHandlerTest, APoisonedStoreGivesTheDefaults) {
    store_setting("groq_api_key", "sk-stored");
    store_setting("voice_personality", "friendly");
    db->poison_for_test();
    models->model().push_reply("fine");
    EXPECT_EQ(run(query_request({{"prompt", "p"}})).wait(), ActionResponse::succeeded("fine"));
    EXPECT_EQ(models->settings(), std::vector<intelligence::GroqSettings>{{}});
    EXPECT_EQ(models->model().prompts(), std::vector<std::string>{kAssistantPrompt + "p"});
}

TEST_F(GroqHandlerTest, ARunTimeThatTakesNoMoreWorkAnswersReady) {
    rt::Runtime stopped(1, 1);
    stopped.stop();
    GroqReasoningHandler refused(db, models, stopped);
    const auto result = refused.execute(query_request({{"prompt", "p"}}), app.handle());
    ASSERT_TRUE(result.is_ready());
    EXPECT_EQ(result.response(),
              ActionResponse::failed("Thread execution failed: the run time has stopped"));
    EXPECT_TRUE(models->model().prompts().empty());
}

TEST_F(GroqHandlerTest, AJobDroppedByAStoppingRunTimeStillAnswers) {
    auto pool = std::make_unique<rt::Runtime>(1, 1);
    auto busy = std::make_shared<std::latch>(1);
    (void)rt::spawn_blocking(*pool, [busy] { busy->wait(); });  // holds the one blocking thread
    GroqReasoningHandler queued(db, models, *pool);
    const auto result = queued.execute(query_request({{"prompt", "p"}}), app.handle());
    ASSERT_FALSE(result.is_ready());
    pool->stop();
    busy->count_down();
    pool.reset();  // joins the threads and drops the job that never started
    ASSERT_TRUE(result.pending().done().is_complete());
    EXPECT_EQ(result.wait(),
              ActionResponse::failed("Thread execution failed: the run time has stopped"));
    EXPECT_TRUE(models->model().prompts().empty());
}

TEST(GroqHandlerKeys, TheStoredKeyWinsOverTheEnvironmentWhichWinsOverNothing) {
    struct Case {
        const char* stored_key;  // "" stores a blank key
        std::optional<std::string> env_key;
        std::optional<std::string> authorization;  // none: no request is made
    };
    const Case cases[] = {
        {"", std::nullopt, std::nullopt},
        {"", "envkey", "Bearer envkey"},
        {"sk-set", "envkey", "Bearer sk-set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored_key);
        vh::test::FakeHttpServer server;
        server.respond(200, R"({"choices":[{"message":{"content":"ok"}}]})");
        vh::test::TestStore store;
        auto db = std::make_shared<Guarded<database::Database>>(store.open());
        {
            auto locked = db->lock();
            ASSERT_TRUE(locked);
            ASSERT_TRUE((*locked)->set_setting("groq_api_key", c.stored_key));
            ASSERT_TRUE((*locked)->set_setting("groq_model", "m"));
            ASSERT_TRUE((*locked)->set_setting("groq_api_base", server.base_url()));
        }
        auto env = std::make_shared<platform::fake::MapEnv>();
        if (c.env_key) env->set("GROQ_API_KEY", *c.env_key);
        vh::test::RecordingApp app;
        vh::test::DiagCapture capture;
        GroqReasoningHandler handler(db, intelligence::make_groq_factory(env, std::make_shared<platform::CurlHttpClient>()));

        const auto response =
            handler.execute(query_request({{"prompt", "p"}}), app.handle()).wait();
        const auto requests = server.requests();
        if (!c.authorization) {
            EXPECT_EQ(response,
                      ActionResponse::failed("Groq API Key is not configured. Please add it in "
                                             "settings or a .env file."));
            EXPECT_TRUE(requests.empty());
            continue;
        }
        EXPECT_EQ(response, ActionResponse::succeeded("ok"));
        ASSERT_EQ(requests.size(), 1U);
        EXPECT_EQ(requests[0].header("Authorization"), c.authorization);
        EXPECT_NE(requests[0].body.find(R"("model":"m")"), std::string::npos) << requests[0].body;
    }
}

class GroqThroughTheBusTest : public test::BusFixture {};

TEST_F(GroqThroughTheBusTest, AnAbandonedRequestRunsOnAndIsRecordedOnce) {
    ActionBus bus(db, conversation, app.fakes.clock, seams());
    auto models = std::make_shared<vh::test::FakeLanguageModelFactory>();
    auto release = std::make_shared<std::latch>(1);
    auto ended = std::make_shared<std::promise<void>>();
    models->model().set_hook([release, ended](std::string_view) {
        release->wait();
        ended->set_value();
    });
    models->model().push_reply("too late");
    bus.register_handler(ActionType::GroqReasoning,
                         std::make_shared<GroqReasoningHandler>(db, models));

    ActionRequest request = query_request({{"prompt", "p"}});
    request.timeout_seconds = 1;
    EXPECT_EQ(bus.dispatch(request, app.handle()),
              ActionResponse::failed("Action timed out after 1 seconds"));
    release->count_down();
    ASSERT_EQ(ended->get_future().wait_for(5s), std::future_status::ready);
    std::this_thread::sleep_for(100ms);  // room for anything the finished job might still do

    EXPECT_EQ(executions().size(), 1U);
    int completes = 0;
    for (const auto& event : app.emits()) completes += event.name == "action-complete" ? 1 : 0;
    EXPECT_EQ(completes, 1);

    ActionRequest unprompted = query_request({});
    unprompted.timeout_seconds = 0;
    EXPECT_EQ(bus.dispatch(unprompted, app.handle()),
              ActionResponse::failed("Missing prompt argument"));
}

}  // namespace
}  // namespace vh::action_bus
