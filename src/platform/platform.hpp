#pragma once
// The bundle through which the core reaches the system: one shared pointer per seam. A seam
// whose backend does not exist yet is null, so code that needs it can say so instead of
// crashing. Tests build the bundle from fakes (fake/fake_platform.hpp).

#include <memory>

#include "platform/apps.hpp"
#include "platform/clock.hpp"
#include "platform/command_shell.hpp"
#include "platform/desktop.hpp"
#include "platform/env.hpp"
#include "platform/file_moves.hpp"
#include "platform/http_client.hpp"
#include "platform/launcher.hpp"
#include "platform/machine_info.hpp"
#include "platform/ocr.hpp"
#include "platform/power.hpp"
#include "platform/process_runner.hpp"
#include "platform/screen.hpp"
#include "platform/secret_protector.hpp"
#include "platform/sound.hpp"
#include "platform/speech.hpp"
#include "platform/speech_recognizer.hpp"
#include "platform/volume.hpp"

namespace vh::platform {

struct Platform {
    std::shared_ptr<ProcessRunner> process_runner;
    std::shared_ptr<Env> env;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<WindowSystem> window_system;
    std::shared_ptr<Input> input;
    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<Apps> apps;
    std::shared_ptr<Launcher> launcher;
    std::shared_ptr<Power> power;
    std::shared_ptr<VolumeKeys> volume;
    std::shared_ptr<Screen> screen;
    std::shared_ptr<OcrEngineFactory> ocr_factory;
    std::shared_ptr<FallbackSpeech> speech;
    std::shared_ptr<SoundOut> sound_out;
    std::shared_ptr<Microphone> microphone;
    // Speech to text on this machine; null where no recognizer is installed.
    std::shared_ptr<SpeechRecognizer> recognizer;
    std::shared_ptr<SecretProtector> secret_protector;
    std::shared_ptr<HttpClient> http_client;
    // Moves of the user's files by jobs, and the commands of plan steps.
    std::shared_ptr<FileMoves> files;
    std::shared_ptr<CommandShell> command_shell;
    // Power, disk, memory, processor load and sound devices, for the self-monitoring.
    std::shared_ptr<MachineInfo> machine_info;
};

// The real backends of this system: the process runner, the process's environment, the
// system clock (timers on the process-wide run time), HTTP over libcurl, applications, the
// opener and power over the process runner, file moves, the plan command shell (direct
// programs, or PowerShell when VH_POWERSHELL is "1"), the sound channel over PortAudio and the
// espeak-ng system voice, PocketSphinx speech recognition when its model is installed, and,
// with an X display, the desktop seams and the volume keys. The other seams stay null until
// their backends exist.
Platform make_linux_platform();

}  // namespace vh::platform
