#include "voice/synthesis_request.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/numbers.hpp"

namespace vh::voice {
namespace {

TEST(SynthesisRequest, PiperTuningAndFallbackRateFollowTheStyleAndSpeed) {
    const struct {
        PersonalityMode personality;
        Emotion emotion;
        float speed;
        const char* length_scale;
        const char* noise_scale;  // nullptr: not checked
        const char* noise_w;
        const char* rate;
    } cases[] = {
        {PersonalityMode::Assistant, Emotion::Neutral, 1.0F, "1.000", "0.667", "0.800", "1.00"},
        {PersonalityMode::Companion, Emotion::Sad, 1.0F, "1.240", "0.607", "0.819", "0.81"},
        {PersonalityMode::Developer, Emotion::Excited, 1.8F, "0.500", "0.737", "0.771", "2.00"},
        {PersonalityMode::Companion, Emotion::Sad, 0.6F, "2.000", nullptr, nullptr, "0.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(personality_name(c.personality)) + " " +
                     std::string(emotion_name(c.emotion)));
        const SpeechStyle style = determine_style(c.emotion, c.personality);
        const std::vector<std::string> args =
            piper_arguments("m.onnx", "out.wav", piper_tuning(c.speed, style));
        ASSERT_EQ(args.size(), 12U);
        EXPECT_EQ(args[7], c.length_scale);
        if (c.noise_scale != nullptr) {
            EXPECT_EQ(args[9], c.noise_scale);
            EXPECT_EQ(args[11], c.noise_w);
        }
        EXPECT_EQ(text::format_fixed2(sentence_rate(c.speed, style)), c.rate);
    }
}

TEST(SynthesisRequest, PiperArgumentsAreExactAndKeepPathsWhole) {
    EXPECT_EQ(piper_arguments("/data dir/models/piper/en_US-lessac-medium.onnx",
                              "/tmp/vh speech/vorn_piper_tts_3.wav", PiperTuning{}),
              (std::vector<std::string>{
                  "--model", "/data dir/models/piper/en_US-lessac-medium.onnx", "--config",
                  "/data dir/models/piper/en_US-lessac-medium.onnx.json", "--output_file",
                  "/tmp/vh speech/vorn_piper_tts_3.wav", "--length_scale", "1.000",
                  "--noise_scale", "0.667", "--noise_w", "0.800"}));
}

TEST(SynthesisRequest, ModelNamesGainTheirExtensionOnce) {
    EXPECT_EQ(model_file_name("en_US-lessac-medium"), "en_US-lessac-medium.onnx");
    EXPECT_EQ(model_file_name("en_US-lessac-medium.onnx"), "en_US-lessac-medium.onnx");
    EXPECT_EQ(model_file_name("af_bella.bin"), "af_bella.bin.onnx");
}

TEST(SynthesisRequest, SsmlEscapesTheTextAndDropsWhatXmlCannotHold) {
    EXPECT_EQ(build_ssml("Fish & chips < tea, it's", 0.81F),
              "<speak version=\"1.0\" xmlns=\"http://www.w3.org/2001/10/synthesis\" "
              "xml:lang=\"en-US\"><prosody rate=\"0.81\" pitch=\"+0%\">Fish &amp; chips &lt; "
              "tea, it&apos;s</prosody></speak>");
    const struct {
        std::string text;
        std::string body;
    } cases[] = {
        {"a\x01" "b\tc\nd\re", "ab\tc\nd\re"},
        {"\"q\" > 1", "&quot;q&quot; &gt; 1"},
        {"&amp;", "&amp;amp;"},
    };
    for (const auto& c : cases) {
        const std::string ssml = build_ssml(c.text, 1.0F);
        EXPECT_NE(ssml.find("pitch=\"+0%\">" + c.body + "</prosody>"), std::string::npos)
            << ssml;
    }
}

}  // namespace
}  // namespace vh::voice
