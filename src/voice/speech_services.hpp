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

}  // namespace vh::voice
