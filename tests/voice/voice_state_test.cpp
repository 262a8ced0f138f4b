#include "voice/voice_state.hpp"

#include <string>

#include <gtest/gtest.h>

namespace vh::voice {
namespace {

TEST(VoiceState, EventTextsAreTheLowerCaseNames) {
    const struct {
        VoiceState state;
        const char* text;
    } cases[] = {{VoiceState::Idle, "idle"},
                 {VoiceState::Listening, "listening"},
                 {VoiceState::Processing, "processing"},
                 {VoiceState::Speaking, "speaking"}};
    for (const auto& c : cases) {
        EXPECT_EQ(voice_state_event_text(c.state), c.text);
    }
}

TEST(VoiceState, ConditionalWriteOnlyFromTheExpectedState) {
    VoiceStateHandle handle(VoiceState::Processing);
    EXPECT_FALSE(set_voice_state_if(handle, VoiceState::Speaking, VoiceState::Idle));
    EXPECT_EQ(read_voice_state(handle), VoiceState::Processing);

    set_voice_state(handle, VoiceState::Speaking);
    EXPECT_TRUE(set_voice_state_if(handle, VoiceState::Speaking, VoiceState::Idle));
    EXPECT_EQ(read_voice_state(handle), VoiceState::Idle);
}

TEST(VoiceState, PoisonedHandleReadsIdleAndSkipsWrites) {
    VoiceStateHandle handle(VoiceState::Speaking);
    handle.poison_for_test();
    EXPECT_EQ(read_voice_state(handle), VoiceState::Idle);
    set_voice_state(handle, VoiceState::Listening);
    EXPECT_FALSE(set_voice_state_if(handle, VoiceState::Speaking, VoiceState::Processing));
    handle.clear_poison_for_test();
    EXPECT_EQ(read_voice_state(handle), VoiceState::Speaking);
}

}  // namespace
}  // namespace vh::voice
