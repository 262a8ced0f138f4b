// Installing and removing a program's speech: the speech output's private temporary folder
// exists while speech is installed and is gone once it is uninstalled, even though the process
// then ends without destructors.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "voice/speech_services.hpp"
#include "voice/tts.hpp"

namespace vh::voice {
namespace {

TEST(ProgramSpeech, UninstallingRemovesTheTemporaryFolderAndSilencesSpeech) {
    test::TempDir temp;
    const test::ScopedEnv tmpdir("TMPDIR", temp.path().string());
    const auto fakes = platform::fake::make_fake_platform();

    install_program_speech(fakes.platform());
    const std::vector<std::string> made = test::list_tree(temp.path());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made.front().starts_with("vorn_speech_")) << made.front();
    EXPECT_EQ(tts::sound_out(), fakes.sound_out);

    uninstall_program_speech();
    EXPECT_TRUE(test::list_tree(temp.path()).empty());
    EXPECT_EQ(tts::sound_out(), nullptr);
    EXPECT_FALSE(tts::is_speaking());
    uninstall_program_speech();  // harmless a second time
}

}  // namespace
}  // namespace vh::voice
