// A driven run (VH_FAKE_DESKTOP=1) speaks into silence and keeps nothing it speaks.

#include <gtest/gtest.h>

#include <memory>

#include "platform/fake/quiet_sound.hpp"
#include "platform_choice.hpp"
#include "support/scoped_env.hpp"

namespace vh::startup {
namespace {

TEST(FakeDesktopSpeech, TheDrivenRunSpeaksThroughTheQuietVoiceAndChannel) {
    const test::ScopedEnv fake("VH_FAKE_DESKTOP", "1");
    const platform::Platform chosen = choose_platform();
    EXPECT_NE(std::dynamic_pointer_cast<platform::fake::QuietSpeech>(chosen.speech), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<platform::fake::DiscardingSoundOut>(chosen.sound_out),
              nullptr);
}

}  // namespace
}  // namespace vh::startup
