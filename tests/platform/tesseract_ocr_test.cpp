#include "platform/linux/tesseract_ocr.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/fake/map_env.hpp"
#include "support/temp_dir.hpp"

namespace vh::platform {
namespace {

std::vector<std::uint8_t> fixture_png() {
    const auto bytes = test::read_file(std::string(VH_TEST_FIXTURES_DIR) + "/ocr/file_save_as.png");
    if (!bytes) throw std::runtime_error("the OCR fixture is missing");
    return {bytes->begin(), bytes->end()};
}

TEST(TesseractLanguage, FollowsTheLocaleAndTheInstalledData) {
    struct Case {
        const char* name;
        std::map<std::string, std::string, std::less<>> env;
        std::set<std::string, std::less<>> installed;
        std::optional<std::string> language;
    };
    const std::vector<Case> cases = {
        {"German locale, only English data", {{"LANG", "de_DE.UTF-8"}}, {"eng"}, "eng"},
        {"German locale, German data too", {{"LANG", "de_DE.UTF-8"}}, {"eng", "deu"}, "deu+eng"},
        {"LC_ALL C wins over LANG", {{"LC_ALL", "C"}, {"LANG", "de_DE"}}, {"eng", "deu"}, "eng"},
        {"empty LC_ALL is passed over", {{"LC_ALL", ""}, {"LC_MESSAGES", "fr@euro"}},
         {"eng", "fra"}, "fra+eng"},
        {"LC_MESSAGES before LANG", {{"LC_MESSAGES", "sv_SE"}, {"LANG", "de_DE"}},
         {"eng", "deu", "swe"}, "swe+eng"},
        {"POSIX", {{"LANG", "POSIX"}}, {"eng"}, "eng"},
        {"English locale", {{"LANG", "en_GB.UTF-8"}}, {"eng"}, "eng"},
        {"a language outside the table", {{"LANG", "ja_JP.UTF-8"}}, {"eng", "jpn"}, "eng"},
        {"nothing set", {}, {"eng"}, "eng"},
        {"no English data", {{"LANG", "de_DE.UTF-8"}}, {"deu"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fake::MapEnv env(c.env);
        const auto installed = [&](std::string_view code) { return c.installed.contains(code); };
        EXPECT_EQ(tesseract_language(env, installed), c.language);
    }
}

TEST(TesseractOcr, AnEmptyDataFolderGivesNoEngine) {
    const test::TempDir folder;
    auto env = std::make_shared<fake::MapEnv>();
    env->set("TESSDATA_PREFIX", folder.path().string());
    TesseractOcrFactory factory(env);
    EXPECT_EQ(factory.create(), nullptr);
    EXPECT_EQ(factory.init_count(), 0);
}

class TesseractEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = factory_.create();
        ASSERT_NE(engine_, nullptr) << "tesseract or its English data is not installed";
    }

    TesseractOcrFactory factory_{std::make_shared<fake::MapEnv>()};
    std::unique_ptr<OcrEngine> engine_;
};

TEST_F(TesseractEngineTest, ReadsTheFixtureAsOneLineOfThreeWords) {
    const auto png = fixture_png();
    const auto result = engine_->recognize(png);
    ASSERT_TRUE(result) << result.error();
    ASSERT_EQ(result->lines.size(), 1u);
    const OcrLine& line = result->lines[0];
    EXPECT_EQ(line.text, "File Save As");
    ASSERT_EQ(line.words.size(), 3u);
    const std::vector<std::string> texts = {"File", "Save", "As"};
    // The fixture is 233 x 79 pixels.
    for (std::size_t i = 0; i < line.words.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        const OcrWord& word = line.words[i];
        EXPECT_EQ(word.text, texts[i]);
        EXPECT_GT(word.width, 0);
        EXPECT_GT(word.height, 0);
        EXPECT_GE(word.x, 0);
        EXPECT_GE(word.y, 0);
        EXPECT_LE(word.x + word.width, 233);
        EXPECT_LE(word.y + word.height, 79);
        if (i > 0) {
            EXPECT_GE(word.x, line.words[i - 1].x + line.words[i - 1].width);
        }
    }
}

TEST_F(TesseractEngineTest, RejectsBytesThatAreNoPng) {
    const std::vector<std::vector<std::uint8_t>> inputs = {
        {},
        {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'},
        // The signature alone, with nothing after it.
        {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A},
    };
    for (const auto& bytes : inputs) {
        SCOPED_TRACE(bytes.size());
        const auto result = engine_->recognize(bytes);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "could not decode the PNG image");
    }
    // The engine still works afterwards.
    const auto png = fixture_png();
    const auto again = engine_->recognize(png);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->lines.size(), 1u);
}

TEST_F(TesseractEngineTest, ReleasedEnginesComeBackFromThePool) {
    EXPECT_EQ(factory_.init_count(), 1);
    auto second = factory_.create();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(factory_.init_count(), 2);

    engine_.reset();
    second.reset();
    auto third = factory_.create();
    auto fourth = factory_.create();
    ASSERT_NE(third, nullptr);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(factory_.init_count(), 2);

    // Only two are kept idle: a third engine at once is started afresh.
    auto fifth = factory_.create();
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(factory_.init_count(), 3);
    const auto png = fixture_png();
    const auto result = fourth->recognize(png);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->lines.at(0).text, "File Save As");
}

}  // namespace
}  // namespace vh::platform
