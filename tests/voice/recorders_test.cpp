#include <gtest/gtest.h>

#include "support/diag_capture.hpp"
#include "support/recording_app.hpp"
#include "voice/presence_system.hpp"
#include "voice/tts.hpp"
#include "voice/voice_state.hpp"
#include "voice/wake_word_service.hpp"

namespace vh::voice {
namespace {

TEST(VoiceRecorders, SpeechOutputCountsCallsAndKeepsTheTexts) {
    tts::recorder().clear();
    EXPECT_TRUE(tts::speak("Hello there."));
    EXPECT_TRUE(tts::speak(""));
    tts::stop();
    EXPECT_FALSE(tts::is_speaking());
    tts::stop();

    EXPECT_EQ(tts::recorder().speak.all(), (std::vector<std::string>{"Hello there.", ""}));
    EXPECT_EQ(tts::recorder().speak.last(), "");
    EXPECT_EQ(tts::recorder().stop.count(), 2U);
    EXPECT_EQ(tts::recorder().is_speaking.count(), 1U);
    tts::recorder().clear();
    EXPECT_EQ(tts::recorder().stop.count(), 0U);
    EXPECT_EQ(tts::recorder().speak.last(), std::nullopt);
}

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

TEST(VoiceRecorders, PresenceSignatureKeepsTheLastState) {
    presence_system::recorder().clear();
    EXPECT_EQ(presence_system::recorder().last(), std::nullopt);
    presence_system::play_presence_signature(consciousness::PresenceState::Thinking);
    presence_system::play_presence_signature(consciousness::PresenceState::Sleeping);
    EXPECT_EQ(presence_system::recorder().count(), 2U);
    EXPECT_EQ(presence_system::recorder().last(), consciousness::PresenceState::Sleeping);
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
