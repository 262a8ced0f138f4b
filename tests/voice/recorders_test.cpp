#include <gtest/gtest.h>

#include "support/diag_capture.hpp"
#include "support/recording_app.hpp"
#include "voice/voice_state.hpp"
#include "voice/wake_word_service.hpp"

namespace vh::voice {
namespace {

TEST(VoiceRecorders, WakeWordServiceAnnouncesTheAudioDeviceOnce) {
    WakeWordService::recorder().clear();
    test::DiagCapture capture;
    test::RecordingApp app;
    WakeWordService service(app.handle());
    EXPECT_FALSE(service.is_running());
    EXPECT_TRUE(service.start());
    EXPECT_TRUE(service.start());
    EXPECT_TRUE(service.is_running());
    EXPECT_EQ(capture.out_lines(),
              (std::vector<std::string>{"WakeWordService: Initializing audio device..."}));
    EXPECT_EQ(WakeWordService::recorder().created.count(), 1U);
    EXPECT_EQ(WakeWordService::recorder().start.count(), 2U);

    WakeWordService second(app.handle());
    EXPECT_TRUE(second.start());
    EXPECT_EQ(capture.out_lines().size(), 2U);
    EXPECT_EQ(WakeWordService::recorder().created.count(), 2U);
}

TEST(VoiceRecorders, VoiceStateNames) {
    static_assert(sizeof(VoiceState) == 1);
    EXPECT_EQ(voice_state_name(VoiceState::Idle), "Idle");
    EXPECT_EQ(voice_state_name(VoiceState::Listening), "Listening");
    EXPECT_EQ(voice_state_name(VoiceState::Processing), "Processing");
    EXPECT_EQ(voice_state_name(VoiceState::Speaking), "Speaking");
}

}  // namespace
}  // namespace vh::voice
