#pragma once
// A speech recognizer on this machine, used when the bundled recognizer program cannot run. It
// turns a recorded utterance into text, preferring the phrases the assistant understands.

#include <filesystem>
#include <span>
#include <string>

#include "core/result.hpp"

namespace vh::platform {

class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;

    // The words heard in the WAV file, or "" when nothing was recognised. `phrases` are the
    // commands the assistant knows; a recognizer may favour them. An error says why the
    // recording could not be read or decoded.
    virtual Result<std::string> transcribe(const std::filesystem::path& wav,
                                           std::span<const std::string> phrases) = 0;
};

}  // namespace vh::platform
