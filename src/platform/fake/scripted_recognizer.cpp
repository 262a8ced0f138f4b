#include "platform/fake/scripted_recognizer.hpp"

namespace vh::platform::fake {

Result<std::string> ScriptedRecognizer::transcribe(const std::filesystem::path& wav,
                                                   std::span<const std::string> phrases) {
    std::lock_guard lock(mutex_);
    calls_.push_back({wav, std::vector<std::string>(phrases.begin(), phrases.end())});
    if (answers_.empty()) return std::string();
    Result<std::string> next = answers_.front();
    if (answers_.size() > 1) answers_.pop_front();
    return next;
}

void ScriptedRecognizer::answer(std::string text) {
    std::lock_guard lock(mutex_);
    answers_.emplace_back(std::move(text));
}

void ScriptedRecognizer::fail(std::string error) {
    std::lock_guard lock(mutex_);
    answers_.emplace_back(err(std::move(error)));
}

std::vector<ScriptedRecognizer::Call> ScriptedRecognizer::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

}  // namespace vh::platform::fake
