#pragma once
// The voice settings of one utterance, read from the store on a private connection that is
// closed again at once, so a change takes effect with the next utterance.

#include <filesystem>

#include "voice/tts.hpp"
#include "voice/voice_preferences.hpp"

namespace vh::voice {

// Speed and preferred voice from the voice preferences, the emotion from voice_active_emotion.
// A missing file, a store that does not open, or a missing or unreadable value gives that
// field's default. The file is never created.
tts::SpeechSettings read_speech_settings(const std::filesystem::path& db_file);

// The voice preferences stored in the file; the defaults when it is missing or does not open.
VoicePreferences read_voice_preferences(const std::filesystem::path& db_file);

}  // namespace vh::voice
