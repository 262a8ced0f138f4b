#include "voice/voice_manager.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "voice/persona_cases.hpp"
#include "voice/wav_fixture.hpp"

namespace vh::voice {
namespace {

using test::kAllEmotions;
using test::kAllPersonalities;
using test::pair_name;

TEST(AdaptedPhrasing, PutsTheTrimmedReplyIntoThePairsTemplate) {
    struct Case {
        Emotion emotion;
        PersonalityMode personality;
        const char* expected;
    };
    const Case cases[] = {
        {Emotion::Happy, PersonalityMode::Developer,
         "Build successful. No errors detected. Opened Chrome."},
        {Emotion::Happy, PersonalityMode::Assistant,
         "I'm pleased to report that the operation completed successfully: Opened Chrome."},
        {Emotion::Happy, PersonalityMode::Companion,
         "It makes me so happy to see everything going smoothly for you. \xF0\x9F\x98\x8A "
         "Opened Chrome."},
        {Emotion::Focused, PersonalityMode::Assistant,
         "Processing request. Output: Opened Chrome."},
        {Emotion::Stressed, PersonalityMode::Companion,
         "I know you have a lot on your plate right now. Let's take it slow, one step at a time: "
         "Opened Chrome."},
        {Emotion::Neutral, PersonalityMode::Friendly, "Opened Chrome."},
        {Emotion::Neutral, PersonalityMode::Assistant, "Opened Chrome."},
        {Emotion::Neutral, PersonalityMode::Developer, "Done. Opened Chrome."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pair_name(c.emotion, c.personality));
        EXPECT_EQ(get_adapted_phrasing("  Opened Chrome.  ", c.emotion, c.personality),
                  c.expected);
    }
}

TEST(AdaptedPhrasing, EveryPairEndsWithTheReplyOnceAndBlankGivesEmpty) {
    const std::string reply = "Reply {} with\tbraces.";
    for (const Emotion emotion : kAllEmotions) {
        for (const PersonalityMode personality : kAllPersonalities) {
            SCOPED_TRACE(pair_name(emotion, personality));
            EXPECT_EQ(get_adapted_phrasing(" \t\n ", emotion, personality), "");
            EXPECT_EQ(get_adapted_phrasing("", emotion, personality), "");
            const std::string adapted = get_adapted_phrasing("\n" + reply + " ", emotion,
                                                             personality);
            ASSERT_TRUE(adapted.ends_with(reply)) << adapted;
            EXPECT_EQ(adapted.find(reply), adapted.size() - reply.size());
            const bool unchanged = emotion == Emotion::Neutral &&
                                   personality != PersonalityMode::Developer;
            EXPECT_EQ(adapted == reply, unchanged) << adapted;
            if (!unchanged) {
                EXPECT_TRUE(adapted.ends_with(" " + reply)) << adapted;
            }
        }
    }
}

TEST(AdaptedPhrasing, TheProgramManagerIsTheTemplates) {
    const TemplateVoiceManager manager;
    EXPECT_EQ(manager.get_adapted_phrasing("Done.", Emotion::Confused, PersonalityMode::Developer),
              "Query parameters ambiguous. Resolving context: Done.");
}

WavSamples mono(std::vector<std::int16_t> samples) { return {16000, 1, std::move(samples)}; }

TEST(VoiceCharacteristics, PitchEnergyAndToneOfSines) {
    struct Case {
        const char* name;
        std::vector<std::int16_t> samples;
        float pitch;
        float energy;
        std::optional<std::string> tone;
    };
    const Case cases[] = {
        {"200 Hz loud", test::sine(200, 0.5, 1.0), 200.0F, 0.354F, std::nullopt},
        {"250 Hz loud", test::sine(250, 0.5, 1.0), 250.0F, 0.354F, "excited_high_pitch"},
        {"250 Hz quiet", test::sine(250, 0.05, 1.0), 250.0F, 0.035F, "stressed_high_pitch"},
        {"100 Hz loud", test::sine(100, 0.5, 1.0), 100.0F, 0.354F, "calm_monotone"},
        {"100 Hz whisper", test::sine(100, 0.01, 1.0), 100.0F, 0.0071F, "low_sad_pitch"},
        {"silence", std::vector<std::int16_t>(16000, 0), 0.0F, 0.0F, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VoiceCharacteristics measured = extract_voice_characteristics(mono(c.samples), "");
        EXPECT_EQ(measured.pitch, c.pitch);
        EXPECT_NEAR(measured.energy, c.energy, 0.0005F);
        EXPECT_EQ(measured.tone, c.tone);
        EXPECT_EQ(measured.speaking_rate, 0.0F);  // no words
    }
}

TEST(VoiceCharacteristics, SpeakingRateNeedsMoreThanAFifthOfASecond) {
    struct Case {
        std::size_t samples;
        std::uint16_t channels;
        const char* transcript;
        float rate;
    };
    const Case cases[] = {
        {24000, 1, "open the door", 2.0F},
        {24000, 1, "  open\tthe\n door ", 2.0F},
        {3200, 1, "open the door", 0.0F},    // exactly 0.2 s
        {3216, 1, "open the door", 3.0F / (3216.0F / 16000.0F)},
        {48000, 2, "open the door", 1.0F},   // all channels' samples count towards the duration
        {24000, 1, "", 0.0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        const WavSamples wav{16000, c.channels, std::vector<std::int16_t>(c.samples, 100)};
        EXPECT_EQ(extract_voice_characteristics(wav, c.transcript).speaking_rate, c.rate);
    }
}

TEST(VoiceCharacteristics, ThePathAndTheSamplesAgreeAndBadFilesMeasureNothing) {
    const test::TempDir dir;
    const auto samples = test::sine(250, 0.5, 1.5);
    const auto path = dir.write("input.wav", test::wav_pcm16(samples));
    const auto from_file = extract_voice_characteristics(path, "three little words");
    ASSERT_TRUE(from_file);
    EXPECT_EQ(*from_file, extract_voice_characteristics(mono(samples), "three little words"));
    EXPECT_EQ(from_file->speaking_rate, 2.0F);
    EXPECT_EQ(from_file->tone, "excited_high_pitch");

    test::WavLayout float_layout;
    float_layout.format_tag = test::kWavFloat;
    float_layout.bits = 32;
    test::WavLayout byte_layout;
    byte_layout.bits = 8;
    const std::filesystem::path bad[] = {
        dir.write("float.wav", test::wav_bytes(float_layout, std::string(64, '\0'))),
        dir.write("byte.wav", test::wav_bytes(byte_layout, std::string(64, '\x80'))),
        dir.write("empty.wav", test::wav_bytes(test::WavLayout{}, "")),
        dir / "missing.wav",
    };
    for (const auto& file : bad) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_EQ(extract_voice_characteristics(file, "words"), std::nullopt);
    }
}

TEST(VoiceCharacteristics, AnEmptyRecordingMeasuresAsSilence) {
    EXPECT_EQ(extract_voice_characteristics(WavSamples{16000, 1, {}}, "a b c"),
              VoiceCharacteristics{});
}

}  // namespace
}  // namespace vh::voice
