#pragma once
// Every fake backend at once, with typed access for tests, and the Platform view that the code
// under test receives. All fakes share one FakeClock; the one FakeDesktop serves windows, input
// and the clipboard.

#include <memory>

#include "platform/fake/fake_clock.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "platform/fake/fake_launcher.hpp"
#include "platform/fake/fake_machine_info.hpp"
#include "platform/fake/fake_microphone.hpp"
#include "platform/fake/fake_ocr.hpp"
#include "platform/fake/fake_power.hpp"
#include "platform/fake/fake_screen.hpp"
#include "platform/fake/fake_secret_protector.hpp"
#include "platform/fake/faulty_file_moves.hpp"
#include "platform/fake/map_env.hpp"
#include "platform/fake/recording_apps.hpp"
#include "platform/fake/recording_sound_out.hpp"
#include "platform/fake/recording_speech.hpp"
#include "platform/fake/recording_volume_keys.hpp"
#include "platform/fake/scripted_command_shell.hpp"
#include "platform/fake/scripted_process_runner.hpp"
#include "platform/fake/scripted_recognizer.hpp"
#include "platform/platform.hpp"

namespace vh::platform::fake {

struct FakePlatform {
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<MapEnv> env;
    std::shared_ptr<ScriptedProcessRunner> process_runner;
    std::shared_ptr<FakeDesktop> desktop;
    std::shared_ptr<RecordingApps> apps;
    std::shared_ptr<FakeLauncher> launcher;
    std::shared_ptr<FakePower> power;
    std::shared_ptr<RecordingVolumeKeys> volume;
    std::shared_ptr<FakeScreen> screen;
    std::shared_ptr<FakeOcr> ocr;
    std::shared_ptr<RecordingSpeech> speech;
    std::shared_ptr<RecordingSoundOut> sound_out;
    std::shared_ptr<FakeMicrophone> microphone;
    std::shared_ptr<ScriptedRecognizer> recognizer;
    std::shared_ptr<FakeSecretProtector> secret_protector;
    std::shared_ptr<FaultyFileMoves> files;
    std::shared_ptr<ScriptedCommandShell> command_shell;
    std::shared_ptr<FakeMachineInfo> machine_info;

    // Null unless a test sets one (the real client, to reach a local test server).
    std::shared_ptr<HttpClient> http_client;

    // The bundle over these fakes and the HTTP client, if any.
    Platform platform() const;
};

// Fresh fakes: an empty environment, no rules, no windows, no displays.
FakePlatform make_fake_platform();

}  // namespace vh::platform::fake
