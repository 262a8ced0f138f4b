#pragma once
// The vision engine over fakes: one display whose recognised lines the test scripts, a test
// store for the model key, a scripted language model and the shared OCR cache and context slot
// emptied around each test.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/store_fixture.hpp"
#include "platform/fake/fake_platform.hpp"
#include "screen_context_engine.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_language_model.hpp"
#include "vision/ocr_cache.hpp"
#include "vision/vision_engine.hpp"

namespace vh::test {

class VisionTest : public ::testing::Test {
protected:
    VisionTest() {
        reset_shared_state();
        fakes.screen->add_display(platform::DisplayInfo{1, "one", 0, 0, 2, 1, true},
                                  platform::RgbaImage{2, 1, std::vector<std::uint8_t>(8, 200)});
    }
    ~VisionTest() override { reset_shared_state(); }

    static void reset_shared_state() {
        vision::reset_for_tests();
        auto& slot = screen_context_engine::CONTEXT_CACHE();
        slot.clear_poison_for_test();
        if (auto context = slot.lock()) **context = std::nullopt;
    }

    // The lines the next recognitions find; none makes an empty screen.
    void show(const std::vector<std::string>& lines) {
        std::vector<platform::OcrLine> recognised;
        for (const std::string& line : lines) recognised.push_back({line, {}});
        fakes.ocr->set_lines(std::move(recognised));
    }

    void store_key(const std::string& key) {
        auto held = db->lock();
        ASSERT_TRUE(held);
        ASSERT_TRUE((*held)->set_setting("groq_api_key", key));
    }

    std::size_t captures() const { return fakes.screen->captures().size(); }
    std::size_t models_created() const { return models->settings().size(); }
    std::vector<std::string> prompts() const { return models->model().prompts(); }

    DiagCapture console;
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());
    std::shared_ptr<screen_context_engine::ScreenContextEngine> screen =
        std::make_shared<screen_context_engine::ScreenContextEngine>(fakes.platform());
    std::shared_ptr<FakeLanguageModelFactory> models = std::make_shared<FakeLanguageModelFactory>();
    std::shared_ptr<vision::VisionEngine> vision =
        std::make_shared<vision::VisionEngine>(screen, models, fakes.clock);
};

}  // namespace vh::test
