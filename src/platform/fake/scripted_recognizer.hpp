#pragma once
// A recognizer that hears what the test scripted: answers are given out in order (the last one
// repeats), and every call's recording path and phrase list are kept for the test to read.

#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/speech_recognizer.hpp"

namespace vh::platform::fake {

class ScriptedRecognizer final : public SpeechRecognizer {
public:
    struct Call {
        std::filesystem::path wav;
        std::vector<std::string> phrases;
    };

    Result<std::string> transcribe(const std::filesystem::path& wav,
                                   std::span<const std::string> phrases) override;

    // Queues an answer: a transcript, or an error.
    void answer(std::string text);
    void fail(std::string error);

    std::vector<Call> calls() const;

private:
    mutable std::mutex mutex_;
    std::deque<Result<std::string>> answers_;
    std::vector<Call> calls_;
};

}  // namespace vh::platform::fake
