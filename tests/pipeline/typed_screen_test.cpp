// Typed screen commands through the program's own state: the intent engine, the bus and the
// screen analysis handler reading the fake display through the one vision engine.

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app_state.hpp"
#include "environment_awareness/fake_snapshot_provider.hpp"
#include "pipeline/reply_threads.hpp"
#include "pipeline/typed_entry.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/linux/system_clock.hpp"
#include "screen_context_engine.hpp"
#include "shell/app.hpp"
#include "shell/headless/recording_backend.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_command_services.hpp"
#include "support/temp_dir.hpp"
#include "vision/ocr_cache.hpp"

namespace vh::pipeline {
namespace {

class TypedScreenTest : public ::testing::Test {
protected:
    TypedScreenTest() {
        reset_shared_state();
        fakes.env->set("LOCALAPPDATA", local.path().string());
        fakes.env->set("HOME", home.path().string());
        fakes.screen->add_display(platform::DisplayInfo{1, "one", 0, 0, 2, 1, true},
                                  platform::RgbaImage{2, 1, std::vector<std::uint8_t>(8, 255)});
        fakes.ocr->set_lines({{"The quick brown fox jumps over the lazy dog", {}},
                              {"let total = count + 1;", {}},
                              {"return total;", {}}});
        app_state::AppStateOptions options;
        options.platform = fakes.platform();
        options.platform.clock = std::make_shared<platform::SystemClock>();
        auto built = app_state::build_app_state(options);
        if (!built) throw std::runtime_error(built.error());
        state = std::move(*built);
        state->services->emergency_stop = services.emergency;
        state->services->self_improvement = services.self_improvement;
        state->services->snapshots =
            std::make_shared<environment_awareness::fake::FakeSnapshotProvider>();
        auto managed = shell::Builder(fakes.platform(), shell::headless::recording_backend())
                           .manage(state)
                           .build(*shell::build_context());
        if (!managed) throw std::runtime_error(managed.error());
        app = std::move(*managed);
    }
    ~TypedScreenTest() override {
        wait_for_reply_threads();
        reset_shared_state();
    }

    static void reset_shared_state() {
        vision::reset_for_tests();
        auto& slot = screen_context_engine::CONTEXT_CACHE();
        slot.clear_poison_for_test();
        if (auto context = slot.lock()) **context = std::nullopt;
    }

    std::string send(std::string_view text) { return process_intent(text, *state, app->handle()); }

    test::DiagCapture capture;
    test::TempDir local{"vh-local-"};
    test::TempDir home{"vh-home-"};
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    test::FakeCommandServices services;
    std::shared_ptr<app_state::AppState> state;
    std::unique_ptr<shell::App> app;
};

TEST_F(TypedScreenTest, ReadMyScreenAnswersTheRecognisedText) {
    // The reply is the screen text as the pipeline gives every reply: trimmed.
    EXPECT_EQ(send("read my screen"),
              "The quick brown fox jumps over the lazy dog\nlet total = count + 1;\nreturn "
              "total;");
    EXPECT_EQ(fakes.screen->captures().size(), 1u);
}

TEST_F(TypedScreenTest, ExplainCodeWithoutAKeyShowsTheCodeItFound) {
    // The persona may put its own words before the handler's answer ("explain code" reads as
    // focused work); the answer itself comes whole.
    const std::string reply = send("explain code");
    EXPECT_TRUE(reply.ends_with(
        "Vision Intelligence: Extracted visible code:\n\nlet total = count + 1;\nreturn "
        "total;\n\n(Groq API Key is not configured to provide code explanations)"))
        << reply;
    // The vision engine stored the text it read for the next question.
    const auto lines = capture.out_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "OcrCache: Updated OCR cache."), lines.end());
}

}  // namespace
}  // namespace vh::pipeline
