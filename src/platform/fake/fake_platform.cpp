#include "platform/fake/fake_platform.hpp"

namespace vh::platform::fake {
namespace {

// A fake built on the shared clock, held together with a reference to that clock, so the fake
// never outlives it whichever pointers a test keeps.
template <class Fake>
struct WithClock {
    explicit WithClock(std::shared_ptr<FakeClock> shared_clock)
        : clock(std::move(shared_clock)), fake(*clock) {}

    std::shared_ptr<FakeClock> clock;
    Fake fake;
};

template <class Fake>
std::shared_ptr<Fake> make_with_clock(const std::shared_ptr<FakeClock>& clock) {
    auto holder = std::make_shared<WithClock<Fake>>(clock);
    return std::shared_ptr<Fake>(holder, &holder->fake);
}

}  // namespace

Platform FakePlatform::platform() const {
    Platform view;
    view.process_runner = process_runner;
    view.env = env;
    view.clock = clock;
    view.window_system = desktop;
    view.input = desktop;
    view.clipboard = desktop;
    view.apps = apps;
    view.launcher = launcher;
    view.power = power;
    view.volume = volume;
    view.screen = screen;
    view.ocr_factory = ocr;
    view.speech = speech;
    view.sound_out = sound_out;
    view.microphone = microphone;
    view.recognizer = recognizer;
    view.secret_protector = secret_protector;
    view.http_client = http_client;
    view.files = files;
    view.command_shell = command_shell;
    view.machine_info = machine_info;
    return view;
}

FakePlatform make_fake_platform() {
    FakePlatform fakes;
    fakes.clock = std::make_shared<FakeClock>();
    fakes.env = std::make_shared<MapEnv>();
    fakes.process_runner = std::make_shared<ScriptedProcessRunner>();
    fakes.desktop = make_with_clock<FakeDesktop>(fakes.clock);
    fakes.apps = std::make_shared<RecordingApps>();
    fakes.launcher = std::make_shared<FakeLauncher>();
    fakes.power = std::make_shared<FakePower>();
    fakes.volume = std::make_shared<RecordingVolumeKeys>();
    fakes.screen = std::make_shared<FakeScreen>();
    fakes.ocr = std::make_shared<FakeOcr>();
    fakes.speech = std::make_shared<RecordingSpeech>();
    fakes.sound_out = std::make_shared<RecordingSoundOut>();
    fakes.microphone = make_with_clock<FakeMicrophone>(fakes.clock);
    // No input device until a test plugs one in: a listener started with the application (the
    // set-up hook) then ends at once instead of reading silence and moving the shared clock on.
    fakes.microphone->set_no_device(true);
    fakes.recognizer = std::make_shared<ScriptedRecognizer>();
    fakes.secret_protector = std::make_shared<FakeSecretProtector>();
    fakes.files = std::make_shared<FaultyFileMoves>();
    fakes.command_shell = std::make_shared<ScriptedCommandShell>();
    fakes.machine_info = std::make_shared<FakeMachineInfo>();
    return fakes;
}

}  // namespace vh::platform::fake
