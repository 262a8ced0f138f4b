#include "platform/linux/portaudio_sound_out.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/linux/portaudio_setup.hpp"
#include "platform/sound_codec.hpp"
#include "support/temp_dir.hpp"

namespace vh::platform {
namespace {

using namespace std::chrono_literals;

std::vector<std::uint8_t> tone_wav(int frames, int channels) {
    const std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * channels), 3000);
    return encode_wav_pcm16(samples, 22050, channels);
}

TEST(PortAudioSoundOut, BytesThatAreNoSoundGiveLibsndfilesReason) {
    PortAudioSoundOut sound;
    const std::vector<std::uint8_t> words = {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'};
    const auto played = sound.play_wav(words);
    ASSERT_FALSE(played);
    EXPECT_NE(played.error(), "no audio output device");
    EXPECT_FALSE(played.error().empty());
    const auto missing = sound.play_file("/nonexistent/sleeping.wav", true);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error(), "no audio output device");
    sound.stop();
}

TEST(PortAudioSoundOut, WithoutAnOutputDeviceEveryPlayFailsAtOnce) {
    if (linux_impl::default_output_device()) GTEST_SKIP() << "this machine has an output device";
    PortAudioSoundOut sound;
    EXPECT_EQ(sound.play_wav(tone_wav(100, 1)).error(), "no audio output device");
    const test::TempDir folder;
    const auto file = folder.path() / "tone.wav";
    const auto bytes = tone_wav(100, 2);
    test::write_file(file, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(sound.play_file(file.string(), true).error(), "no audio output device");
    sound.stop();
    sound.stop();
    EXPECT_FALSE(sound.is_playing());
}

// ALSA's default device pointed at a file (through a private ~/.asoundrc) stands in for a
// sound card, so the frames PortAudio writes can be counted. ALSA reads its configuration once
// per process, so this runs in a fresh child of the test program.
TEST(PortAudioSoundOutDeathTest, FramesReachTheDefaultDeviceAndAStopCutsALoop) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const test::TempDir home;
            const auto raw = home.path() / "out.raw";
            test::write_file(home.path() / ".asoundrc",
                             "pcm.!default { type file slave.pcm \"null\" file \"" +
                                 raw.string() + "\" format \"raw\" }\n");
            ::setenv("HOME", home.path().c_str(), 1);
            PortAudioSoundOut sound;
            if (!sound.play_wav(tone_wav(22050, 2))) std::_Exit(2);
            const auto give_up = std::chrono::steady_clock::now() + 20s;
            while (sound.is_playing() && std::chrono::steady_clock::now() < give_up) {
                std::this_thread::sleep_for(5ms);
            }
            // One second of stereo float frames.
            if (std::filesystem::file_size(raw) != 22050u * 2u * 4u) std::_Exit(3);

            const auto file = home.path() / "loop.wav";
            const auto bytes = tone_wav(2205, 1);
            test::write_file(file, std::string(bytes.begin(), bytes.end()));
            if (!sound.play_file(file.string(), true)) std::_Exit(4);
            std::this_thread::sleep_for(50ms);
            sound.stop();
            while (sound.is_playing() && std::chrono::steady_clock::now() < give_up) {
                std::this_thread::sleep_for(5ms);
            }
            std::_Exit(sound.is_playing() ? 5 : 0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vh::platform
