#include "platform_choice.hpp"

#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/fake/fake_platform.hpp"
#include "platform/fake/quiet_sound.hpp"
#include "platform/linux/curl_http_client.hpp"
#include "platform/linux/linux_machine_info.hpp"
#include "platform/linux/pocketsphinx_recognizer.hpp"
#include "platform/linux/system_clock.hpp"

namespace vh::startup {

platform::Platform choose_platform() {
    const char* fake = std::getenv("VH_FAKE_DESKTOP");
    if (fake == nullptr || std::string_view(fake) != "1") return platform::make_linux_platform();
    const platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    // A program the fake desktop starts keeps running until it is ended, so a launch verifies
    // and is seen running as it would be on a real desktop. The platform keeps the fake alive.
    fakes.apps->keep_started_running();
    platform::Platform chosen = fakes.platform();
    // Nobody listens to a driven run, and the recording voice and channel would keep every
    // sentence for as long as it lasts.
    chosen.speech = std::make_shared<platform::fake::QuietSpeech>();
    chosen.sound_out = std::make_shared<platform::fake::DiscardingSoundOut>();
    chosen.env = std::make_shared<platform::ProcessEnv>();
    chosen.clock = std::make_shared<platform::SystemClock>();
    chosen.http_client = std::make_shared<platform::CurlHttpClient>();
    chosen.machine_info = std::make_shared<platform::LinuxMachineInfo>();
    // Recognition only reads the recordings it is given, so a driven run hears real speech
    // (a fake microphone's recording) the way the desktop would.
    chosen.recognizer = platform::make_local_recognizer();
    chosen.secret_protector = nullptr;
    // The listener hears silence from a microphone that is there, read in real time, so it
    // polls every 80 ms as on a real device instead of racing through fake time.
    fakes.microphone->set_no_device(false);
    fakes.microphone->paced_by(chosen.clock);
    return chosen;
}

}  // namespace vh::startup
