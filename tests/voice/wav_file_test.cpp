#include "voice/wav_file.hpp"

#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
}  // namespace vh::voice
