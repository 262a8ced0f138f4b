#include "voice/wav_file.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "voice/wav_fixture.hpp"

namespace vh::voice {
namespace {

using test::WavLayout;

WavLayout layout_of(std::uint16_t tag, std::uint16_t bits) {
    WavLayout layout;
    layout.format_tag = tag;
    layout.bits = bits;
    return layout;
}

// Every case is read from memory and from a file, and both must give the same.
TEST(WavFile, ReadsSixteenBitPcmAndRefusesEverythingElse) {
    const std::vector<std::int16_t> four = {1, -2, 32767, -32768};
    WavLayout with_list;
    with_list.before_data = test::info_list();
    WavLayout stepping_back_before;
    stepping_back_before.before_data = test::list_part_stepping_back();
    WavLayout stepping_back_after;
    stepping_back_after.after_data = test::list_part_stepping_back();
    WavLayout extensible = layout_of(test::kWavExtensible, 16);
    WavLayout overlong;
    overlong.declared_data_size = 1000;  // more than the file holds
    WavLayout empty_data;
    WavLayout stereo_cut;  // data ends inside its last frame
    stereo_cut.channels = 2;
    stereo_cut.declared_data_size = 1000;

    struct Case {
        const char* name;
        std::string file;
        std::optional<WavSamples> expected;
    };
    const Case cases[] = {
        {"mono", test::wav_pcm16(four), WavSamples{16000, 1, four}},
        {"stereo stays interleaved", test::wav_pcm16({5, -5, 6, -6}, 2, 8000),
         WavSamples{8000, 2, {5, -5, 6, -6}}},
        {"extensible", test::wav_bytes(extensible, test::pcm16_data(four)),
         WavSamples{16000, 1, four}},
        {"other chunks skipped", test::wav_bytes(with_list, test::pcm16_data(four)),
         WavSamples{16000, 1, four}},
        // These two never returned before libsndfile was kept out of such chunks.
        {"a LIST part stepping back, before the data",
         test::wav_bytes(stepping_back_before, test::pcm16_data(four)),
         WavSamples{16000, 1, four}},
        {"a LIST part stepping back, after the data",
         test::wav_bytes(stepping_back_after, test::pcm16_data(four)),
         WavSamples{16000, 1, four}},
        {"data shorter than declared", test::wav_bytes(overlong, test::pcm16_data(four)),
         WavSamples{16000, 1, four}},
        {"a frame cut short is left out",
         test::wav_bytes(stereo_cut, test::pcm16_data({5, -5, 6, -6, 7})),
         WavSamples{16000, 2, {5, -5, 6, -6}}},
        {"32-bit float", test::wav_bytes(layout_of(test::kWavFloat, 32), std::string(16, '\0')),
         std::nullopt},
        {"8-bit", test::wav_bytes(layout_of(test::kWavPcm, 8), "\x80\x81\x82\x83"), std::nullopt},
        {"header without samples", test::wav_bytes(empty_data, ""), std::nullopt},
        {"not a WAV", "hello, this is text and no sound at all", std::nullopt},
        {"empty", "", std::nullopt},
    };
    const test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_wav_pcm16(test::as_bytes(c.file)), c.expected);
        EXPECT_EQ(read_wav_pcm16(dir.write("case.wav", c.file)), c.expected);
    }
}

TEST(WavFile, AMissingFileOrAFolderGivesNone) {
    const test::TempDir dir;
    EXPECT_EQ(read_wav_pcm16(dir / "missing.wav"), std::nullopt);
    EXPECT_EQ(read_wav_pcm16(dir.path()), std::nullopt);
}

TEST(WavFile, ALongRecordingIsReadWhole) {
    const auto samples = test::sine(440, 0.8, 10.0);
    const auto wav = read_wav_pcm16(test::as_bytes(test::wav_pcm16(samples)));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->samples, samples);
}

TEST(WavFile, DurationCountsTheFramesTheBytesHold) {
    const auto bytes_of = [](const std::string& file) {
        return std::vector<std::uint8_t>(file.begin(), file.end());
    };
    const std::vector<std::int16_t> one_second(22050, 100);
    test::WavLayout streaming;
    streaming.sample_rate = 22050;
    streaming.declared_data_size = 0xFFFFFFFFU;
    const struct {
        const char* name;
        std::string file;
        std::uint64_t ms;
    } cases[] = {
        {"mono", test::wav_pcm16(std::vector<std::int16_t>(44100, 7), 1, 22050), 2000},
        {"stereo", test::wav_pcm16(std::vector<std::int16_t>(88200, 7), 2, 22050), 2000},
        {"streaming header", test::wav_bytes(streaming, test::pcm16_data(one_second)), 1000},
        {"garbage", "not a wave file at all, only words", 0},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(get_wav_duration_ms_bytes(bytes_of(c.file)), c.ms);
    }
}

TEST(WavFile, ResamplingAveragesTheChannelsAndInterpolates) {
    const std::vector<float> same = {0.1F, -0.2F, 0.3F};
    EXPECT_EQ(resample_mono(same, 1, 16000, 16000), same);
    // Frames become the mean of their channels; a trailing part of a frame is dropped.
    EXPECT_EQ(resample_mono(std::vector<float>{0.2F, 0.4F, -1.0F, 0.0F, 0.7F}, 2, 16000, 16000),
              (std::vector<float>{0.3F, -0.5F}));
    // Half the rate keeps every other sample; double the rate puts the midpoints between them,
    // and the last position past the input repeats the last sample.
    EXPECT_EQ(resample_mono(std::vector<float>{0.0F, 0.5F, 1.0F, 0.5F}, 1, 32000, 16000),
              (std::vector<float>{0.0F, 1.0F}));
    EXPECT_EQ(resample_mono(std::vector<float>{0.0F, 1.0F}, 1, 8000, 16000),
              (std::vector<float>{0.0F, 0.5F, 1.0F, 1.0F}));

    // Two seconds of 48 kHz stereo: 96,000 samples, 48,000 frames, 16,000 at 16 kHz.
    std::vector<float> stereo(96000);
    for (std::size_t i = 0; i < stereo.size(); ++i) stereo[i] = i % 2 == 0 ? 0.25F : 0.75F;
    const std::vector<float> mono = resample_mono(stereo, 2, 48000, kRecordingRate);
    ASSERT_EQ(mono.size(), 16000U);
    EXPECT_FLOAT_EQ(mono.front(), 0.5F);
    EXPECT_FLOAT_EQ(mono.back(), 0.5F);
}

TEST(WavFile, SamplesBecomeSixteenBitsByTruncation) {
    const std::vector<float> samples = {1.2F, -1.2F, 0.99999F, std::nanf(""), 0.5F, -0.5F, 0.0F};
    EXPECT_EQ(to_pcm16(samples),
              (std::vector<std::int16_t>{32767, -32768, 32766, 0, 16383, -16383, 0}));
}

TEST(WavFile, SavingWritesSixteenKilohertzMonoAndReplacesTheFile) {
    const test::TempDir dir;
    const auto file = dir / "input.wav";
    dir.write("input.wav", "an older recording");
    const std::vector<float> samples = {0.5F, -0.25F, 1.2F};
    ASSERT_TRUE(save_wav_file(file, samples));

    // libsndfile's canonical header: 44 bytes, then the samples.
    EXPECT_EQ(std::filesystem::file_size(file), 44U + 2U * samples.size());
    SF_INFO info{};
    SNDFILE* opened = sf_open(file.c_str(), SFM_READ, &info);
    ASSERT_NE(opened, nullptr);
    sf_close(opened);
    EXPECT_EQ(info.samplerate, 16000);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(read_wav_pcm16(file), (WavSamples{16000, 1, {16383, -8191, 32767}}));
    // Nothing is left beside it.
    EXPECT_EQ(test::list_tree(dir.path()), std::vector<std::string>{"input.wav"});
}

TEST(WavFile, ASaveThatCannotWriteFailsAndLeavesNothing) {
    const test::TempDir dir;
    EXPECT_FALSE(save_wav_file(dir / "missing" / "input.wav", std::vector<float>{0.1F}));
    // A folder in the file's place is not replaced.
    std::filesystem::create_directory(dir / "input.wav");
    EXPECT_FALSE(save_wav_file(dir / "input.wav", std::vector<float>{0.1F}));
    EXPECT_EQ(test::list_tree(dir.path()), std::vector<std::string>{"input.wav"});
}

}  // namespace
}  // namespace vh::voice
