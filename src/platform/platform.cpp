#include "platform/platform.hpp"

#include "platform/linux/curl_http_client.hpp"
#include "platform/linux/espeak_speech.hpp"
#include "platform/linux/linux_command_shell.hpp"
#include "platform/linux/linux_file_moves.hpp"
#include "platform/linux/linux_apps.hpp"
#include "platform/linux/linux_launcher.hpp"
#include "platform/linux/linux_machine_info.hpp"
#include "platform/linux/linux_power.hpp"
#include "platform/linux/pocketsphinx_recognizer.hpp"
#include "platform/linux/portaudio_setup.hpp"
#include "platform/linux/portaudio_sound_out.hpp"
#include "platform/linux/process_runner.hpp"
#include "platform/linux/system_clock.hpp"
#include "platform/linux/tesseract_ocr.hpp"
#include "platform/linux/x11/x11_desktop.hpp"

namespace vh::platform {

Platform make_linux_platform() {
    // PortAudio is set up before any other thread runs (its set-up silences standard error for
    // a moment); its outcome is kept for the sound output, which reports it on each play.
    (void)linux_impl::setup_portaudio();
    Platform platform;
    platform.process_runner = std::make_shared<LinuxProcessRunner>();
    platform.env = std::make_shared<ProcessEnv>();
    platform.clock = std::make_shared<SystemClock>();
    platform.http_client = std::make_shared<CurlHttpClient>();
    platform.apps = std::make_shared<LinuxApps>(platform.process_runner, platform.env);
    platform.launcher = std::make_shared<LinuxLauncher>(platform.process_runner);
    platform.power = std::make_shared<LinuxPower>(platform.process_runner, platform.env);
    platform.files = std::make_shared<LinuxFileMoves>();
    platform.machine_info = std::make_shared<LinuxMachineInfo>();
    platform.command_shell = make_linux_command_shell(*platform.env, platform.process_runner);
    // Recognition works on pictures, so it is there with or without a display.
    platform.ocr_factory = std::make_shared<TesseractOcrFactory>(platform.env);
    // Speech and presence sounds share this one channel; without an output device every play
    // fails at once and the rest goes on.
    platform.sound_out = std::make_shared<PortAudioSoundOut>();
    platform.speech = std::make_shared<EspeakSpeech>();
    // Speech to text without the bundled program: PocketSphinx, when its model is installed.
    // Its decoder loads at the first utterance, not here.
    platform.recognizer = make_local_recognizer();
    // The desktop seams need an X display; without one they stay null.
    if (auto desktop = x11::open_x11_desktop(platform.process_runner)) {
        platform.window_system = std::move(desktop->window_system);
        platform.input = std::move(desktop->input);
        platform.clipboard = std::move(desktop->clipboard);
        platform.screen = std::move(desktop->screen);
        platform.volume = std::make_shared<InputVolumeKeys>(platform.input);
    }
    return platform;
}

}  // namespace vh::platform
