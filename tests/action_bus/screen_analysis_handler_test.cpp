#include "action_bus/screen_analysis_handler.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "intelligence/developer_engine.hpp"
#include "support/recording_app.hpp"
#include "vision/ocr_cache.hpp"
#include "vision/vision_fixture.hpp"

namespace vh::action_bus {
namespace {

using namespace std::chrono_literals;

class ScreenAnalysisHandlerTest : public test::VisionTest {
protected:
    ScreenAnalysisHandlerTest() {
        autonomy.analyze_error = [this](const database::SharedDatabase& given,
                                        std::string_view log) {
            EXPECT_EQ(given, db);
            advised.emplace_back(log);
            return advice;
        };
    }

    ActionResponse run(const std::string& verb) {
        const ActionRequest request{ActionType::ScreenAnalysis, "system", verb, {}, {}, {}};
        const HandlerResult result = handler().execute(request, app.handle());
        EXPECT_TRUE(result.is_ready());
        return result.wait();
    }

    ScreenAnalysisHandler& handler() {
        if (!handler_) handler_.emplace(screen, db, vision, autonomy);
        return *handler_;
    }

    std::size_t cached_lines() const {
        std::size_t count = 0;
        for (const std::string& line : console.out_lines()) {
            count += line == "OcrCache: Returning cached OCR text (fresh)." ? 1 : 0;
        }
        return count;
    }

    AutonomyServices autonomy;
    std::string advice;
    std::vector<std::string> advised;
    test::RecordingApp app;
    std::optional<ScreenAnalysisHandler> handler_;
};

TEST_F(ScreenAnalysisHandlerTest, CaptureOcrReadsAfreshAndLeavesTheCacheAlone) {
    show({"abc", "def"});
    EXPECT_EQ(run("capture_ocr"), ActionResponse::succeeded("abc\ndef\n"));
    fakes.clock->advance(1s);
    EXPECT_EQ(run("capture_ocr"), ActionResponse::succeeded("abc\ndef\n"));
    EXPECT_EQ(captures(), 2u);
    EXPECT_EQ(vision::get_cached_ocr(*fakes.clock), std::nullopt);
    EXPECT_TRUE(app.emits().empty());
}

TEST_F(ScreenAnalysisHandlerTest, AQuestionSoonAfterAnotherReusesTheScreenText) {
    show({"hello world"});
    EXPECT_EQ(run("explain_code"),
              ActionResponse::succeeded(
                  "Vision Intelligence: Extracted visible code:\n\nNo code snippet block "
                  "isolated.\n\n(Groq API Key is not configured to provide code explanations)"));
    fakes.clock->advance(1s);
    EXPECT_EQ(run("summarize_screen"),
              ActionResponse::succeeded("Vision Intelligence: Screen text detected, but Groq API "
                                        "Key is not configured to generate a natural summary."));
    EXPECT_EQ(captures(), 1u);
    EXPECT_EQ(cached_lines(), 1u);
    EXPECT_EQ(models_created(), 0u);
}

TEST_F(ScreenAnalysisHandlerTest, RecognisedAdviceIsTheAnswer) {
    show({"Traceback (most recent call last):", "ZeroDivisionError: division by zero"});
    store_key("k");
    advice = "Developer Assistant: divide by something else.";
    EXPECT_EQ(run("analyze_error"), ActionResponse::succeeded(advice));
    EXPECT_EQ(advised, (std::vector<std::string>{
                           "Traceback (most recent call last):\nZeroDivisionError: division by "
                           "zero\n"}));
    EXPECT_EQ(models_created(), 0u);
}

TEST_F(ScreenAnalysisHandlerTest, UnrecognisedAdviceFallsBackToTheVisionEngine) {
    show({"Error: disk full"});
    advice = std::string(intelligence::developer_engine::kCannotParseText);
    EXPECT_EQ(run("analyze_error"),
              ActionResponse::succeeded(
                  "Vision Intelligence: Detected compiler/runtime error on screen:\n\nError: "
                  "disk full\n\n(Groq API Key is not configured in settings to provide detailed "
                  "solutions)"));
    EXPECT_EQ(advised.size(), 1u);
    EXPECT_EQ(captures(), 1u);
}

TEST_F(ScreenAnalysisHandlerTest, AnEmptyScreenGetsEachVerbsSentence) {
    struct Case {
        const char* verb;
        const char* answer;
    };
    const Case cases[] = {
        {"analyze_error",
         "I took a screenshot but couldn't detect any text on your screen. Please make sure the "
         "window containing the error is in the foreground."},
        {"explain_code",
         "I couldn't detect any text on your screen to extract code from. Please verify the code "
         "editor is in the foreground."},
        {"summarize_screen",
         "I took a screenshot but found no text. Your screen appears to be empty or showing "
         "non-text content."},
        {"capture_ocr", ""},
    };
    show({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        EXPECT_EQ(run(c.verb), ActionResponse::succeeded(c.answer));
    }
    EXPECT_TRUE(advised.empty());
}

TEST_F(ScreenAnalysisHandlerTest, OnlyTheExactVerbsAreKnown) {
    for (const std::string verb : {"Explain_Code", "capture", ""}) {
        EXPECT_EQ(run(verb), ActionResponse::failed("Unsupported screen analysis action: " + verb));
    }
    EXPECT_EQ(captures(), 0u);
}

TEST_F(ScreenAnalysisHandlerTest, AModelAnswerPassesThroughUnchanged) {
    show({"x = f(y);"});
    store_key("k");
    models->model().push_reply("  It calls f.\n");
    EXPECT_EQ(run("explain_code"), ActionResponse::succeeded("  It calls f.\n"));
}

TEST_F(ScreenAnalysisHandlerTest, TheProgramsAdviceIsTheDeveloperEngines) {
    const AutonomyServices program = make_autonomy_services(fakes.platform(), models);
    ASSERT_TRUE(program.analyze_error);
    for (const std::string log :
         {"just words", "Traceback (most recent call last):\nZeroDivisionError: division by zero"}) {
        EXPECT_EQ(program.analyze_error(db, log),
                  intelligence::developer_engine::DeveloperEngine{}.analyze_error(db, log));
    }
    EXPECT_EQ(program.analyze_error(db, "just words"),
              intelligence::developer_engine::kCannotParseText);
}

}  // namespace
}  // namespace vh::action_bus
