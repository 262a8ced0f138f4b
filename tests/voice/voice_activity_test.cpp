#include "voice/voice_activity.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "database/store_fixture.hpp"

namespace vh::voice {
namespace {

TEST(VoiceActivity, LevelIsTheRootMeanSquare) {
    EXPECT_EQ(rms(std::vector<float>{}), 0.0F);
    EXPECT_FLOAT_EQ(rms(std::vector<float>{0.3F, -0.4F}), std::sqrt(0.125F));
    // A recording's level is taken over its last window only.
    const std::vector<float> recording = {0.9F, 0.9F, 0.1F, -0.1F};
    EXPECT_FLOAT_EQ(tail_rms(recording, 2), 0.1F);
    EXPECT_FLOAT_EQ(tail_rms(recording, 100), rms(recording));
}

TEST(VoiceActivity, WindowIsTwoHundredMillisecondsOfSamplesAtLeastOneHundred) {
    EXPECT_EQ(activity_window(48000, 2), 19200U);
    EXPECT_EQ(activity_window(16000, 1), 3200U);
    EXPECT_EQ(activity_window(250, 1), 100U);
}

TEST(VoiceActivity, WhileTheAssistantSpeaksTheWakeLimitIsRaised) {
    EXPECT_EQ(wake_limit(0.02375F, false), 0.02375F);
    EXPECT_EQ(wake_limit(0.02375F, true), kSpeakingWakeFloor);
    EXPECT_EQ(wake_limit(0.05F, true), 0.05F);
}

// The sensitivity setting as the store holds it, and the threshold the listener uses.
TEST(VoiceActivity, ThresholdFollowsTheStoredSensitivity) {
    test::TestStore store;
    auto state = std::make_shared<app_state::AppState>();
    state->db = std::make_shared<Guarded<database::Database>>(store.open());
    test::RawDb raw = store.raw();
    const struct {
        const char* name;
        std::optional<std::string> stored;
        double value;
        float threshold;
    } cases[] = {
        {"seeded default", "0.75", 0.75, 0.02375F},
        {"most sensitive", "1", 1.0, 0.005F},
        {"least sensitive", "0", 0.0, 0.08F},
        {"not a number", "abc", 0.75, 0.02375F},
        {"empty", "", 0.75, 0.02375F},
        {"missing", std::nullopt, 0.75, 0.02375F},
        {"not finite", "nan", 0.75, 0.02375F},
        {"infinite", "inf", 0.75, 0.02375F},
        {"unclamped: every sound wakes", "1.2", 1.2, static_cast<float>(-0.2 * 0.075 + 0.005)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        raw.exec("DELETE FROM settings WHERE key = 'wakeword_sensitivity'");
        if (c.stored) {
            raw.exec("INSERT INTO settings (key, value) VALUES ('wakeword_sensitivity', '" +
                     *c.stored + "')");
        }
        const Sensitivity read = read_sensitivity(state.get());
        EXPECT_EQ(read.value, c.value);
        EXPECT_EQ(read.threshold, c.threshold);
    }
    EXPECT_LT(wake_threshold(1.07), 0.0F);

    state->db->poison_for_test();
    EXPECT_EQ(read_sensitivity(state.get()).threshold, 0.03F);
    EXPECT_EQ(read_sensitivity(state.get()).value, 0.75);
    EXPECT_EQ(read_sensitivity(nullptr).threshold, 0.03F);
}

}  // namespace
}  // namespace vh::voice
