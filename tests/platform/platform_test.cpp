#include "platform/platform.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/fake/fake_platform.hpp"
#include "platform/linux/espeak_speech.hpp"
#include "platform/linux/portaudio_microphone.hpp"
#include "platform/linux/portaudio_sound_out.hpp"
#include "platform/linux/curl_http_client.hpp"
#include "platform/linux/linux_apps.hpp"
#include "platform/linux/linux_launcher.hpp"
#include "platform/linux/linux_power.hpp"
#include "platform/linux/process_runner.hpp"
#include "platform/linux/system_clock.hpp"
#include "platform/linux/tesseract_ocr.hpp"

namespace vh::platform {
namespace {

using namespace std::chrono_literals;

TEST(PlatformBundle, FakePlatformServesWindowsInputAndClipboardFromOneDesktop) {
    const fake::FakePlatform fakes = fake::make_fake_platform();
    const Platform platform = fakes.platform();

    EXPECT_EQ(platform.window_system.get(), static_cast<WindowSystem*>(fakes.desktop.get()));
    EXPECT_EQ(platform.input.get(), static_cast<Input*>(fakes.desktop.get()));
    EXPECT_EQ(platform.clipboard.get(), static_cast<Clipboard*>(fakes.desktop.get()));

    // What goes in through one seam shows through the others and the typed fake, stamped with
    // the shared clock.
    const WindowId editor = fakes.desktop->add_window({.title = "Editor", .selection = "hi"});
    ASSERT_TRUE(platform.window_system->set_foreground(editor));
    fakes.clock->advance(5s);
    ASSERT_TRUE(platform.input->key(vk::Control, false));
    ASSERT_TRUE(platform.input->key(vk::C, false));
    EXPECT_EQ(platform.clipboard->read_text(), "hi");
    ASSERT_EQ(fakes.desktop->input_log().size(), 2u);
    EXPECT_EQ(fakes.desktop->input_log()[0].at, fake::FakeClock::kStartSteadyTime + 5s);
}

TEST(PlatformBundle, FakePlatformViewHoldsEveryTypedFake) {
    const fake::FakePlatform fakes = fake::make_fake_platform();
    const Platform platform = fakes.platform();

    EXPECT_EQ(platform.process_runner, fakes.process_runner);
    EXPECT_EQ(platform.env, fakes.env);
    EXPECT_EQ(platform.clock, fakes.clock);
    EXPECT_EQ(platform.apps, fakes.apps);
    EXPECT_EQ(platform.launcher, fakes.launcher);
    EXPECT_EQ(platform.power, fakes.power);
    EXPECT_EQ(platform.volume, fakes.volume);
    EXPECT_EQ(platform.screen, fakes.screen);
    EXPECT_EQ(platform.ocr_factory, fakes.ocr);
    EXPECT_EQ(platform.speech, fakes.speech);
    EXPECT_EQ(platform.sound_out, fakes.sound_out);
    EXPECT_EQ(platform.microphone, fakes.microphone);
    EXPECT_EQ(platform.secret_protector, fakes.secret_protector);
    EXPECT_EQ(platform.http_client, nullptr);
}

TEST(PlatformBundle, FakesOutliveTheBundleThatMadeThem) {
    std::shared_ptr<Microphone> microphone;
    {
        const fake::FakePlatform fakes = fake::make_fake_platform();
        microphone = fakes.platform().microphone;
    }
    // The microphone still paces itself on the clock it was made with.
    ASSERT_TRUE(microphone->open(1000, 1));
    const auto block = microphone->read(10);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->size(), 10u);
}

TEST(PlatformBundle, LinuxPlatformFillsTheSeamsThatHaveBackends) {
    const Platform platform = make_linux_platform();

    EXPECT_NE(dynamic_cast<LinuxProcessRunner*>(platform.process_runner.get()), nullptr);
    EXPECT_NE(dynamic_cast<ProcessEnv*>(platform.env.get()), nullptr);
    EXPECT_NE(dynamic_cast<SystemClock*>(platform.clock.get()), nullptr);
    EXPECT_NE(dynamic_cast<CurlHttpClient*>(platform.http_client.get()), nullptr);
    EXPECT_TRUE(platform.env->get("HOME").has_value());  // the test main sets it

    // The desktop seams come with an X display (scripts/test starts one); without one they stay
    // null, which the X11 tests check with a display that cannot be opened.
    const bool desktop = platform.window_system != nullptr;
    EXPECT_EQ(platform.input != nullptr, desktop);
    EXPECT_EQ(platform.clipboard != nullptr, desktop);
    EXPECT_EQ(platform.screen != nullptr, desktop);
    EXPECT_EQ(platform.volume != nullptr, desktop);
    if (std::getenv("DISPLAY") == nullptr) {
        EXPECT_FALSE(desktop);
    }

    EXPECT_NE(dynamic_cast<LinuxApps*>(platform.apps.get()), nullptr);
    EXPECT_NE(dynamic_cast<LinuxLauncher*>(platform.launcher.get()), nullptr);
    EXPECT_NE(dynamic_cast<LinuxPower*>(platform.power.get()), nullptr);
    EXPECT_NE(dynamic_cast<TesseractOcrFactory*>(platform.ocr_factory.get()), nullptr);
    EXPECT_NE(dynamic_cast<EspeakSpeech*>(platform.speech.get()), nullptr);
    EXPECT_NE(dynamic_cast<PortAudioSoundOut*>(platform.sound_out.get()), nullptr);
    EXPECT_NE(dynamic_cast<PortAudioMicrophone*>(platform.microphone.get()), nullptr);
    EXPECT_EQ(platform.secret_protector, nullptr);
}

}  // namespace
}  // namespace vh::platform
