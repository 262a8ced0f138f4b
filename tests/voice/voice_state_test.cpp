#include "voice/voice_state.hpp"

#include <string>

#include <gtest/gtest.h>

namespace vh::voice {
namespace {

TEST(VoiceState, NamesAndEventTexts) {
    static_assert(sizeof(VoiceState) == 1);
    const struct {
        VoiceState state;
        const char* name;
        const char* text;
    } cases[] = {{VoiceState::Idle, "Idle", "idle"},
                 {VoiceState::Listening, "Listening", "listening"},
                 {VoiceState::Processing, "Processing", "processing"},
                 {VoiceState::Speaking, "Speaking", "speaking"}};
    for (const auto& c : cases) {
        EXPECT_EQ(voice_state_name(c.state), c.name);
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

TEST(VoiceState, CompareAndSetSaysWhyItDidNotWrite) {
    VoiceStateHandle handle(VoiceState::Processing);
    EXPECT_EQ(write_voice_state_if(handle, VoiceState::Processing, VoiceState::Speaking),
              StateWrite::Written);
    EXPECT_EQ(write_voice_state_if(handle, VoiceState::Processing, VoiceState::Idle),
              StateWrite::Moved);
    EXPECT_EQ(read_voice_state(handle), VoiceState::Speaking);
    handle.poison_for_test();
    EXPECT_EQ(write_voice_state_if(handle, VoiceState::Speaking, VoiceState::Idle),
              StateWrite::Poisoned);
    handle.clear_poison_for_test();
    EXPECT_EQ(read_voice_state(handle), VoiceState::Speaking);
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
