#include "platform/fake/fake_microphone.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/fake/fake_clock.hpp"

namespace vh::platform::fake {
namespace {

using namespace std::chrono_literals;
using Duration = Clock::Duration;

std::vector<float> ramp(std::size_t count, float start) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = start + static_cast<float>(i) * 1e-5F;
    return samples;
}

TEST(FakeMicrophone, EachReadGivesTheNextScriptedFramesAndSleepsTheirLength) {
    FakeClock clock;
    FakeMicrophone microphone(clock);
    const std::vector<float> script = ramp(3200, 0.1F);
    microphone.push_samples(script);

    const auto format = microphone.open(0, 0);
    ASSERT_TRUE(format);
    EXPECT_EQ(*format, (AudioFormat{16000, 1, SampleFormat::I16}));
    const auto start = clock.steady_now();

    const auto first = microphone.read(1600);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, std::vector<float>(script.begin(), script.begin() + 1600));
    EXPECT_EQ(clock.steady_now() - start, 100ms);

    const auto second = microphone.read(800);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, std::vector<float>(script.begin() + 1600, script.begin() + 2400));
    EXPECT_EQ(clock.pauses(), (std::vector<Duration>{100ms, 50ms}));
    EXPECT_EQ(microphone.samples_left(), 800u);
}

TEST(FakeMicrophone, AfterTheScriptItGivesSilenceByDefault) {
    FakeClock clock;
    FakeMicrophone microphone(clock);
    microphone.push_samples({0.5F, -0.5F});
    ASSERT_TRUE(microphone.open(16000, 1));

    const auto block = microphone.read(4);
    ASSERT_TRUE(block);
    EXPECT_EQ(*block, (std::vector<float>{0.5F, -0.5F, 0.0F, 0.0F}));
    const auto silence = microphone.read(16000);
    ASSERT_TRUE(silence);
    EXPECT_EQ(*silence, std::vector<float>(16000, 0.0F));
    EXPECT_EQ(clock.pauses(), (std::vector<Duration>{250us, 1s}));
}

TEST(FakeMicrophone, AfterTheScriptItCanFailLikeALostDevice) {
    FakeClock clock;
    FakeMicrophone microphone(clock);
    microphone.set_end_error("device unplugged");
    microphone.push_samples(ramp(4, 0.2F));
    ASSERT_TRUE(microphone.open(16000, 1));

    EXPECT_TRUE(microphone.read(4));
    const auto lost = microphone.read(4);
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.error(), "device unplugged");
    EXPECT_EQ(clock.pauses(), (std::vector<Duration>{250us}));  // a failing read does not wait
}

TEST(FakeMicrophone, FramesHoldOneSamplePerChannelAtTheOpenedRate) {
    FakeClock clock;
    FakeMicrophone microphone(clock, AudioFormat{44100, 1, SampleFormat::F32});
    microphone.push_samples(ramp(960, 0.0F));
    const auto format = microphone.open(48000, 2);
    ASSERT_TRUE(format);
    EXPECT_EQ(*format, (AudioFormat{48000, 2, SampleFormat::F32}));

    const auto block = microphone.read(480);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->size(), 960u);
    EXPECT_EQ(clock.pauses(), (std::vector<Duration>{10ms}));
}

TEST(FakeMicrophone, ReadsNeedAnOpenDevice) {
    FakeClock clock;
    FakeMicrophone microphone(clock);
    EXPECT_EQ(microphone.read(10).error(), "microphone is not open");

    microphone.fail_open("No input audio device found");
    EXPECT_EQ(microphone.open(0, 0).error(), "No input audio device found");
    EXPECT_FALSE(microphone.is_open());

    microphone.fail_open(std::nullopt);
    ASSERT_TRUE(microphone.open(0, 0));
    EXPECT_TRUE(microphone.is_open());
    microphone.close();
    EXPECT_EQ(microphone.read(10).error(), "microphone is not open");
    EXPECT_EQ(microphone.open(-1, 1).error(), "invalid audio format");
    EXPECT_TRUE(clock.pauses().empty());
}

}  // namespace
}  // namespace vh::platform::fake
