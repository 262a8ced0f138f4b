#include "voice/presence_system.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake/recording_sound_out.hpp"
#include "support/diag_capture.hpp"
#include "support/temp_dir.hpp"
#include "text/unicode.hpp"

namespace vh::voice::presence_system {
namespace {

using consciousness::PresenceState;
using platform::fake::RecordingSoundOut;

// What the channel was asked, in order: "stop", or "loop <file>" / "once <file>".
class ChannelLog {
public:
    explicit ChannelLog(const RecordingSoundOut& channel) : channel_(channel) {}

    // Plays the state's sound and appends what the channel saw meanwhile.
    void play(const std::filesystem::path& folder, PresenceState state,
              RecordingSoundOut& channel) {
        const int stops = channel_.stops();
        const std::size_t plays = channel_.plays().size();
        play_presence_signature(channel, folder, state);
        for (int i = stops; i < channel_.stops(); ++i) entries.emplace_back("stop");
        const auto all = channel_.plays();
        for (std::size_t i = plays; i < all.size(); ++i) {
            entries.push_back(std::string(all[i].loop ? "loop " : "once ") +
                              std::filesystem::path(all[i].path).filename().string());
        }
    }

    std::vector<std::string> entries;

private:
    const RecordingSoundOut& channel_;
};

TEST(PresenceSystem, EachStateStopsTheChannelThenPlaysItsSound) {
    test::TempDir folder;
    for (const auto state : consciousness::kAllPresenceStates) {
        const std::string name(consciousness::presence_state_name(state));
        std::ofstream(folder.path() / (text::to_lower(name) + ".wav")) << "RIFF";
    }
    struct Case {
        const char* name;
        std::vector<PresenceState> states;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"thinking twice",
         {PresenceState::Thinking, PresenceState::Thinking},
         {"stop", "loop thinking.wav", "stop", "loop thinking.wav"}},
        {"speaking while thinking loops",
         {PresenceState::Thinking, PresenceState::Speaking},
         {"stop", "loop thinking.wav", "stop", "once speaking.wav"}},
        {"every state",
         {PresenceState::Sleeping, PresenceState::Listening, PresenceState::Working,
          PresenceState::Monitoring},
         {"stop", "loop sleeping.wav", "stop", "once listening.wav", "stop", "loop working.wav",
          "stop", "loop monitoring.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSoundOut channel;
        ChannelLog log(channel);
        for (const auto state : c.states) log.play(folder.path(), state, channel);
        EXPECT_EQ(log.entries, c.log);
    }
}

TEST(PresenceSystem, AMissingSoundSaysWhereItLookedAndOnlyStops) {
    test::TempDir parent;
    const auto folder = parent.path() / "presence";
    test::DiagCapture capture;
    RecordingSoundOut channel;
    ChannelLog log(channel);
    log.play(folder, PresenceState::Working, channel);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"stop"}));
    EXPECT_EQ(capture.out_lines(),
              (std::vector<std::string>{"PresenceSystem: Signature file for Working not found at " +
                                        (folder / "working.wav").string()}));
}

TEST(PresenceSystem, APresenceChangeCutsTheSoundPlaying) {
    test::TempDir folder;
    std::ofstream(folder.path() / "thinking.wav") << "RIFF";
    RecordingSoundOut channel;
    ASSERT_TRUE(channel.play_wav(std::vector<std::uint8_t>{'R', 'I', 'F', 'F'}));
    test::DiagCapture capture;
    play_presence_signature(channel, folder.path(), PresenceState::Thinking);
    ASSERT_TRUE(channel.playing());
    EXPECT_EQ(channel.playing()->path, (folder.path() / "thinking.wav").string());
    EXPECT_TRUE(channel.playing()->wav.empty());
    EXPECT_EQ(capture.out_lines(),
              (std::vector<std::string>{"PresenceSystem: Playing audio signature for Thinking"}));
}

}  // namespace
}  // namespace vh::voice::presence_system
