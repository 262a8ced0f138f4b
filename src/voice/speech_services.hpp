#pragma once
// What the running program speaks with: the settings from the store, the sentence player over
// the platform's process runner, system voice, sound channel and clock, and one private
// temporary folder for the synthesized files.

#include "platform/platform.hpp"
#include "voice/tts.hpp"

namespace vh::voice {

// The speech output's services over the platform. The private temporary folder is made here,
// once per call; without it Piper cannot be used and the system voice speaks.
tts::SpeechOutputServices program_speech_services(const platform::Platform& platform);

// What a program does to speak through its platform: installs program_speech_services as the
// process's speech output, keeping a hold on its temporary folder.
void install_program_speech(const platform::Platform& platform);

// Before a program ends the process: stops speech, installs nothing in its place and removes
// the temporary folder the installed speech wrote into (a process ended by _Exit runs no
// destructor that would). Harmless when nothing was installed.
void uninstall_program_speech();

}  // namespace vh::voice
