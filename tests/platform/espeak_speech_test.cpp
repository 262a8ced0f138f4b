#include "platform/linux/espeak_speech.hpp"

#include <string>

#include <gtest/gtest.h>

#include "voice/synthesis_request.hpp"
#include "voice/wav_file.hpp"

namespace vh::platform {
namespace {

TEST(EspeakSpeech, SpeaksSsmlAsAMonoWavThatFollowsTheRate) {
    EspeakSpeech speech;
    const std::string sentence = "The quick brown fox jumps over the lazy dog.";
    std::uint64_t lengths[3] = {};
    const float rates[3] = {2.0F, 1.0F, 0.5F};
    for (int i = 0; i < 3; ++i) {
        const auto wav = speech.synthesize_ssml(voice::build_ssml(sentence, rates[i]));
        ASSERT_TRUE(wav) << wav.error();
        const auto samples = voice::read_wav_pcm16(std::as_bytes(std::span(*wav)));
        ASSERT_TRUE(samples);
        EXPECT_EQ(samples->sample_rate, 22050);
        EXPECT_EQ(samples->channels, 1);
        lengths[i] = voice::get_wav_duration_ms_bytes(*wav);
    }
    EXPECT_GT(lengths[0], 0u);
    EXPECT_LT(lengths[0], lengths[1]);
    EXPECT_LT(lengths[1], lengths[2]);
}

TEST(EspeakSpeech, MarkupCharactersInTheTextAreSpokenNotParsed) {
    EspeakSpeech speech;
    const auto wav = speech.synthesize_ssml(voice::build_ssml("Fish & chips < tea, it's", 1.0F));
    ASSERT_TRUE(wav) << wav.error();
    EXPECT_GT(voice::get_wav_duration_ms_bytes(*wav), 500u);
}

}  // namespace
}  // namespace vh::platform
