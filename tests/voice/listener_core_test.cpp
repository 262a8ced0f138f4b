#include "voice/listener_core.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <vector>

namespace vh::voice {
namespace {

using namespace std::chrono_literals;
using Instant = ListenerCore::Instant;

constexpr float kT = 0.02375F;  // the threshold of the default sensitivity
const platform::AudioFormat kMono{16000, 1, platform::SampleFormat::I16};
const Instant kStart{std::chrono::hours(1000)};

// 80 ms of samples at one level (a constant has that RMS).
std::vector<float> block(float level, std::size_t samples = 1280) {
    return std::vector<float>(samples, level);
}

// A core driven poll by poll on virtual time, 80 ms apart unless a test moves the time itself.
class ListenerCoreTest : public ::testing::Test {
protected:
    ListenerStep poll(const std::vector<float>& samples, VoiceState state,
                      bool speaking = false) {
        now += 80ms;
        return core.poll(now, samples, state, kT, speaking);
    }

    // Wakes the core and lets "Yes?" end at once: recording starts at the poll after.
    void wake_and_start() {
        ASSERT_EQ(poll(block(0.2F), VoiceState::Idle).action, ListenerAction::Wake);
        woke = now;
        ASSERT_EQ(poll(block(0.0F), VoiceState::Listening).action,
                  ListenerAction::StartRecording);
    }

    Instant now = kStart;
    Instant woke = kStart;
    ListenerCore core{kMono, kStart};
};

TEST_F(ListenerCoreTest, WakeLimitByState) {
    const struct {
        const char* name;
        VoiceState state;
        float level;
        bool speech_speaking;
        bool wakes;
    } cases[] = {
        {"idle, above T", VoiceState::Idle, 0.03F, false, true},
        {"idle, below T", VoiceState::Idle, 0.02F, false, false},
        {"speaking, under the raised limit", VoiceState::Speaking, 0.03F, false, false},
        {"speaking, over the raised limit", VoiceState::Speaking, 0.036F, false, true},
        {"processing uses T", VoiceState::Processing, 0.03F, false, true},
        {"idle while a typed reply is spoken", VoiceState::Idle, 0.03F, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListenerCore fresh(kMono, kStart);
        const ListenerStep step = fresh.poll(kStart + 80ms, block(c.level), c.state, kT,
                                             c.speech_speaking);
        EXPECT_EQ(step.action == ListenerAction::Wake, c.wakes);
        // The level is summed in single precision over 1280 samples: a few millionths off.
        EXPECT_NEAR(step.level, c.level, 1e-6F);
        EXPECT_EQ(fresh.waiting_for_prompt(), c.wakes);
    }
}

TEST_F(ListenerCoreTest, NothingRecordedWhileYesIsSpokenNorAtThePollThatFindsItDone) {
    ASSERT_EQ(poll(block(0.2F), VoiceState::Idle).action, ListenerAction::Wake);
    EXPECT_EQ(poll(block(0.5F), VoiceState::Listening, true).action, ListenerAction::Nothing);
    EXPECT_EQ(poll(block(0.5F), VoiceState::Listening, true).action, ListenerAction::Nothing);
    EXPECT_TRUE(core.recording().empty());
    EXPECT_EQ(poll(block(0.4F), VoiceState::Listening).action, ListenerAction::StartRecording);
    EXPECT_TRUE(core.recording().empty());
    EXPECT_FALSE(core.waiting_for_prompt());

    const ListenerStep first = poll(block(0.1F, 3), VoiceState::Listening);
    EXPECT_EQ(core.recording(), block(0.1F, 3));
    EXPECT_TRUE(first.recording.voice_started);
    EXPECT_FALSE(poll(block(0.1F, 3), VoiceState::Listening).recording.voice_started);
}

TEST_F(ListenerCoreTest, SilenceStopsOnlyWhenItLastsLongerThanOneAndAHalfSeconds) {
    for (const auto extra : {0ns, 1ns}) {
        SCOPED_TRACE(extra.count());
        ListenerCore fresh(kMono, kStart);
        Instant t = kStart + 80ms;
        ASSERT_EQ(fresh.poll(t, block(0.2F), VoiceState::Idle, kT, false).action,
                  ListenerAction::Wake);
        t += 80ms;
        ASSERT_EQ(fresh.poll(t, block(0.0F), VoiceState::Listening, kT, false).action,
                  ListenerAction::StartRecording);
        t += 80ms;
        // Voice heard at t; the window then holds only silence from the next poll on.
        ASSERT_TRUE(fresh.poll(t, block(0.1F, 3200), VoiceState::Listening, kT, false)
                        .recording.voice_started);
        const Instant voice = t;
        t += 80ms;
        ASSERT_EQ(fresh.poll(t, block(0.0F, 3200), VoiceState::Listening, kT, false).action,
                  ListenerAction::Nothing);
        const ListenerStep last = fresh.poll(voice + 1500ms + extra, block(0.0F, 3200),
                                             VoiceState::Listening, kT, false);
        EXPECT_EQ(last.action, extra == 0ns ? ListenerAction::Nothing : ListenerAction::HandOff);
        EXPECT_EQ(last.recording.end, extra == 0ns ? RecordingEnd::None : RecordingEnd::Silence);
    }
}

TEST_F(ListenerCoreTest, SilenceAloneNeverStopsTheRecordingButTheCapDoes) {
    ASSERT_EQ(poll(block(0.2F), VoiceState::Idle).action, ListenerAction::Wake);
    woke = now;
    // "Yes?" takes a second: that time counts towards the cap.
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(poll(block(0.0F), VoiceState::Listening, true).action, ListenerAction::Nothing);
    }
    ASSERT_EQ(poll(block(0.0F), VoiceState::Listening).action, ListenerAction::StartRecording);
    int polls = 0;
    ListenerStep step;
    while ((step = poll(block(0.0F), VoiceState::Listening)).action == ListenerAction::Nothing) {
        ++polls;
        ASSERT_LT(polls, 200);
    }
    EXPECT_EQ(step.action, ListenerAction::HandOff);
    EXPECT_EQ(step.recording.end, RecordingEnd::Cap);
    // The first poll more than 10 s after the wake-up.
    EXPECT_GT(now - woke, 10s);
    EXPECT_LE(now - woke - 80ms, 10s);
    EXPECT_FALSE(core.recording().empty());
}

TEST_F(ListenerCoreTest, SilenceAndCapAtTheSamePollHandOffOnce) {
    wake_and_start();
    // Voice until 8.4 s after the wake, then silence: both rules hold 10.0 s + 1 ns after it.
    while (now - woke < 8400ms) {
        ASSERT_EQ(poll(block(0.1F, 3200), VoiceState::Listening).action, ListenerAction::Nothing);
    }
    const Instant voice = now;
    const ListenerStep quiet = poll(block(0.0F, 3200), VoiceState::Listening);
    ASSERT_EQ(quiet.action, ListenerAction::Nothing);
    const Instant both = woke + 10s + 1ns;
    ASSERT_GT(both - voice, 1500ms);
    const ListenerStep step = core.poll(both, block(0.0F, 3200), VoiceState::Listening, kT, false);
    EXPECT_EQ(step.action, ListenerAction::HandOff);
    EXPECT_EQ(step.recording.end, RecordingEnd::Silence);
    // The state is Processing once handed off: the listener watches again.
    EXPECT_NE(core.poll(both + 80ms, block(0.0F), VoiceState::Processing, kT, false).action,
              ListenerAction::HandOff);
}

TEST_F(ListenerCoreTest, StereoFortyEightKilohertzWindow) {
    const ListenerCore stereo({48000, 2, platform::SampleFormat::F32}, kStart);
    EXPECT_EQ(stereo.window(), 19200U);
    EXPECT_EQ(core.window(), 3200U);
}

}  // namespace
}  // namespace vh::voice
