// The applications and volume-key fakes, and the volume keys over a synthetic-input backend.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fake/fake_clock.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "platform/fake/recording_apps.hpp"
#include "platform/fake/recording_volume_keys.hpp"
#include "platform/volume.hpp"

namespace vh::platform::fake {
namespace {

TEST(RecordingApps, RecordsEveryCallAndAnswersFromItsScript) {
    RecordingApps apps;
    apps.script_running({true, false});
    apps.set_kill_result(2);
    std::vector<std::string> hooked;
    apps.on_start([&hooked](std::string_view program) { hooked.emplace_back(program); });

    ASSERT_TRUE(apps.start("chrome"));
    EXPECT_TRUE(apps.is_running("chrome.exe"));
    EXPECT_FALSE(apps.is_running("chrome.exe"));
    EXPECT_FALSE(apps.is_running("chrome.exe"));  // the script is used up: the default
    apps.set_running_default(true);
    EXPECT_TRUE(apps.is_running("code.exe"));
    EXPECT_EQ(apps.kill("Spotify.exe").value(), 2);
    apps.fail_start("No such file or directory (os error 2)");
    apps.set_kill_result(err("Operation not permitted (os error 1)"));
    EXPECT_EQ(apps.start("notepad.exe").error(), "No such file or directory (os error 2)");
    EXPECT_EQ(apps.kill("x.exe").error(), "Operation not permitted (os error 1)");

    using Kind = AppsCall::Kind;
    EXPECT_EQ(apps.calls(), (std::vector<AppsCall>{{Kind::Start, "chrome"},
                                                   {Kind::IsRunning, "chrome.exe"},
                                                   {Kind::IsRunning, "chrome.exe"},
                                                   {Kind::IsRunning, "chrome.exe"},
                                                   {Kind::IsRunning, "code.exe"},
                                                   {Kind::Kill, "Spotify.exe"},
                                                   {Kind::Start, "notepad.exe"},
                                                   {Kind::Kill, "x.exe"}}));
    EXPECT_EQ(hooked, (std::vector<std::string>{"chrome", "notepad.exe"}));
    EXPECT_EQ(apps.calls_of(Kind::Start), (std::vector<std::string>{"chrome", "notepad.exe"}));
}

TEST(RecordingApps, EachStartAnswersANewPidAndItsCheckNamesTheProgram) {
    RecordingApps apps;
    apps.set_unresolvable({"zzapp"});
    EXPECT_FALSE(apps.resolves("zzapp"));
    EXPECT_TRUE(apps.resolves("xterm"));

    const auto first = apps.start("xterm");
    const auto second = apps.start("xeyes");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    apps.script_lived({true});
    EXPECT_TRUE(apps.check_started(*second));
    EXPECT_EQ(apps.check_started(*first).error(), "exited with status 1");  // the default
    apps.set_lived_default(true);
    EXPECT_TRUE(apps.check_started(*first));
    EXPECT_EQ(apps.calls_of(AppsCall::Kind::Check),
              (std::vector<std::string>{"xeyes", "xterm", "xterm"}));
}

// Started programs keep running until ended: "notepad.exe" and "notepad" are one program.
TEST(RecordingApps, KeptProgramsRunUntilTheyAreEnded) {
    RecordingApps apps;
    apps.keep_started_running();
    const auto notepad = apps.start("notepad.exe");
    ASSERT_TRUE(notepad);
    EXPECT_EQ(*notepad, 1000);
    EXPECT_TRUE(apps.check_started(*notepad));
    EXPECT_TRUE(apps.is_running("notepad.exe"));
    EXPECT_TRUE(apps.is_running("Notepad"));
    EXPECT_EQ(apps.processes("notepad").value(), (std::vector<Pid>{*notepad}));
    EXPECT_EQ(apps.kill_except("notepad.exe", {}).value(), 1);
    EXPECT_FALSE(apps.is_running("notepad.exe"));
    EXPECT_EQ(apps.kill("notepad.exe").value(), 0);

    ASSERT_TRUE(apps.start("chrome"));
    EXPECT_TRUE(apps.is_running("chrome.exe"));
    apps.script_running({false});  // a script still answers first
    EXPECT_FALSE(apps.is_running("chrome.exe"));
    apps.fail_processes("Permission denied (os error 13)");
    EXPECT_EQ(apps.processes("chrome").error(), "Permission denied (os error 13)");
}

TEST(RecordingVolumeKeys, RecordsEachKeyAndFailsWhenTold) {
    RecordingVolumeKeys keys;
    ASSERT_TRUE(keys.up());
    ASSERT_TRUE(keys.down());
    keys.fail("no display");
    EXPECT_EQ(keys.mute().error(), "no display");
    keys.fail(std::nullopt);
    EXPECT_TRUE(keys.up());
    EXPECT_EQ(keys.keys(), (std::vector<VolumeKey>{VolumeKey::Up, VolumeKey::Down,
                                                   VolumeKey::Mute, VolumeKey::Up}));
}

TEST(InputVolumeKeys, PressesAndReleasesEachMediaKeyThroughTheInputBackend) {
    FakeClock clock;
    auto desktop = std::make_shared<FakeDesktop>(clock);
    InputVolumeKeys keys(desktop);

    struct Case {
        Result<void> (InputVolumeKeys::*press)();
        VirtualKey vk;
    };
    const Case cases[] = {{&InputVolumeKeys::up, vk::VolumeUp},
                          {&InputVolumeKeys::down, vk::VolumeDown},
                          {&InputVolumeKeys::mute, vk::VolumeMute}};
    for (const auto& c : cases) {
        desktop->clear_input_log();
        ASSERT_TRUE((keys.*c.press)());
        EXPECT_EQ(desktop->input_log(),
                  (std::vector<InputEvent>{InputEvent::key_event(clock.steady_now(), c.vk, false),
                                           InputEvent::key_event(clock.steady_now(), c.vk, true)}));
    }
    desktop->fail(FakeDesktop::Op::Key, "XTest is not available");
    EXPECT_EQ(keys.up().error(), "XTest is not available");
}

}  // namespace
}  // namespace vh::platform::fake
