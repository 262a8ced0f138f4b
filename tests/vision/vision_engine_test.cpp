#include "vision/vision_engine.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "intelligence/language_model.hpp"
#include "platform/fake/map_env.hpp"
#include "vision/vision_fixture.hpp"

namespace vh::vision {
namespace {

using namespace std::chrono_literals;

class VisionEngineTest : public test::VisionTest {};

TEST_F(VisionEngineTest, ScreenTextComesFromTheCacheWhileFresh) {
    show({"abc", "def"});
    EXPECT_EQ(vision->capture_screen_text(), "abc\ndef\n");
    show({"changed"});
    fakes.clock->advance(2900ms);
    EXPECT_EQ(vision->capture_screen_text(), "abc\ndef\n");
    EXPECT_EQ(captures(), 1u);
    fakes.clock->advance(100ms);
    EXPECT_EQ(vision->capture_screen_text(), "changed\n");
    EXPECT_EQ(captures(), 2u);
}

TEST_F(VisionEngineTest, AnEmptyScreenIsCachedToo) {
    show({});
    EXPECT_EQ(vision->capture_screen_text(), "");
    EXPECT_EQ(vision->capture_screen_text(), "");
    EXPECT_EQ(captures(), 1u);
}

// Each prompt exactly as the model receives it, with the block it carries.
TEST_F(VisionEngineTest, PromptsCarryTheirBlock) {
    struct Case {
        const char* name;
        std::vector<std::string> screen;
        std::string (VisionEngine::*question)(const database::SharedDatabase&);
        std::string prompt;
    };
    const std::vector<Case> cases = {
        {"A: no code, the whole text",
         {"just words"},
         &VisionEngine::explain_code,
         "The user asked to explain code on their screen. Inspect the following raw OCR text "
         "taken from the screen. Extract any visible code logic or statements and explain them. "
         "If no code is visible, let the user know. Be concise and professional.\n\nScreen OCR "
         "text:\njust words\n"},
        {"B: the longest code block",
         {"int a = 1;", "Notes here", "x = f(y);", "return z;"},
         &VisionEngine::explain_code,
         "You are VORN OS. Explain the logic, design patterns, and potential optimizations of "
         "the following code snippet visible on the user's screen. Keep it concise, "
         "developer-focused, and direct.\n\nCode snippet:\nx = f(y);\nreturn z;"},
        {"C: no error, the whole text",
         {"all good"},
         &VisionEngine::analyze_error,
         "The user asked to explain an error on their screen. Inspect the following raw OCR "
         "text taken from the screen. If you find any compiler, terminal, runtime, or system "
         "error, identify it, explain it, and suggest a fix. If there are no errors, notify the "
         "user nicely. Be concise and professional.\n\nScreen OCR text:\nall good\n"},
        {"D: the error lines",
         {"Build started", "Error: a", "Error: b"},
         &VisionEngine::analyze_error,
         "You are VORN OS, a premium developer presence assistant. The user's screen contains "
         "the following compilation or runtime error. Explain the root cause of this error and "
         "suggest clear, step-by-step code fixes or shell commands to resolve it. Be concise, "
         "highly professional, and developer-focused.\n\nError traceback:\nError: a\nError: b"},
        {"E: the whole text",
         {"x();", "notes"},
         &VisionEngine::summarize_screen,
         "Summarize what the user is working on based on the raw text visible on their screen. "
         "Be concise, professional, and natural (e.g. 'You are working on a C++ project in VS "
         "Code...'). Do not list code line-by-line.\n\nScreen OCR text:\nx();\nnotes\n"},
    };
    store_key("k");
    models->model().set_fallback(test::FakeAnswer::reply("the model's answer"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_shared_state();
        const std::size_t before = prompts().size();
        show(c.screen);
        EXPECT_EQ(((*vision).*c.question)(db), "the model's answer");
        ASSERT_EQ(prompts().size(), before + 1);
        EXPECT_EQ(prompts().back(), c.prompt);
    }
    ASSERT_FALSE(models->settings().empty());
    EXPECT_EQ(models->settings().front().api_key, "k");
    EXPECT_EQ(models->settings().front().model, intelligence::kDefaultGroqModel);
}

TEST_F(VisionEngineTest, WithoutAUsableKeyTheOfflineAnswerIsGivenAndNoModelIsMade) {
    const std::string offline =
        "Vision Intelligence: Extracted visible code:\n\nNo code snippet block isolated.\n\n"
        "(Groq API Key is not configured to provide code explanations)";
    show({"just words"});

    store_key("   ");
    EXPECT_EQ(vision->explain_code(db), offline);

    // The stored key counts, never GROQ_API_KEY: the real factory would fall back to it.
    auto env = std::make_shared<platform::fake::MapEnv>();
    env->set("GROQ_API_KEY", "from-the-environment");
    VisionEngine with_real_models(screen, intelligence::make_groq_factory(env, nullptr),
                                  fakes.clock);
    EXPECT_EQ(with_real_models.explain_code(db), offline);

    store_key("k");
    db->poison_for_test();
    EXPECT_EQ(vision->explain_code(db), offline);
    EXPECT_EQ(models_created(), 0u);
}

TEST_F(VisionEngineTest, OfflineAnswersCarryTheIsolatedBlock) {
    show({"Error: disk full"});
    EXPECT_EQ(vision->analyze_error(db),
              "Vision Intelligence: Detected compiler/runtime error on screen:\n\nError: disk "
              "full\n\n(Groq API Key is not configured in settings to provide detailed "
              "solutions)");
    reset_shared_state();
    show({"all good"});
    EXPECT_EQ(vision->analyze_error(db),
              "Vision Intelligence: Detected compiler/runtime error on screen:\n\nNo specific "
              "error traceback isolated.\n\n(Groq API Key is not configured in settings to "
              "provide detailed solutions)");
    reset_shared_state();
    show({"a = 1;", "b = 2;"});
    EXPECT_EQ(vision->explain_code(db),
              "Vision Intelligence: Extracted visible code:\n\na = 1;\nb = 2;\n\n(Groq API Key is "
              "not configured to provide code explanations)");
}

TEST_F(VisionEngineTest, AnEmptyScreenGetsEachQuestionsOwnSentence) {
    show({" ", ""});
    EXPECT_EQ(vision->explain_code(db),
              "I couldn't detect any text on your screen to extract code from. Please verify the "
              "code editor is in the foreground.");
    EXPECT_EQ(vision->analyze_error(db),
              "I took a screenshot but couldn't detect any text on your screen. Please make sure "
              "the window containing the text is in the foreground.");
    EXPECT_EQ(vision->summarize_screen(db),
              "I took a screenshot but found no text. Your screen appears to be empty or showing "
              "non-text content.");
    EXPECT_EQ(models_created(), 0u);
}

TEST_F(VisionEngineTest, AModelFailureIsQuotedIntoTheAnswer) {
    show({"x"});
    store_key("k");
    models->model().push_error("bad \"key\"\n");
    EXPECT_EQ(vision->summarize_screen(db),
              "Vision Intelligence: Failed to generate screen summary: \"bad \\\"key\\\"\\n\"");
    models->model().push_error("down");
    EXPECT_EQ(vision->explain_code(db),
              "Vision Intelligence: Failed to consult Groq reasoning: \"down\"");
}

TEST_F(VisionEngineTest, TheStoreIsFreeWhileTheModelAnswers) {
    show({"x"});
    store_key("k");
    bool store_free = false;
    models->model().set_hook([&](std::string_view) {
        // From another thread: a store held here would keep it waiting past the second.
        auto other = std::async(std::launch::async, [&] { return db->lock().has_value(); });
        store_free = other.wait_for(1s) == std::future_status::ready && other.get();
    });
    models->model().push_reply("fine");
    EXPECT_EQ(vision->summarize_screen(db), "fine");
    EXPECT_TRUE(store_free);
}

}  // namespace
}  // namespace vh::vision
