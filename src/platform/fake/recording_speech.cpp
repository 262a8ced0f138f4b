#include "platform/fake/recording_speech.hpp"

namespace vh::platform::fake {

Result<void> RecordingSpeech::speak_ssml(std::string_view ssml) {
    std::lock_guard lock(mutex_);
    spoken_.emplace_back(ssml);
    if (error_) return err(*error_);
    return ok();
}

void RecordingSpeech::stop() {
    std::lock_guard lock(mutex_);
    ++stops_;
}

std::vector<std::string> RecordingSpeech::spoken() const {
    std::lock_guard lock(mutex_);
    return spoken_;
}

int RecordingSpeech::stops() const {
    std::lock_guard lock(mutex_);
    return stops_;
}

void RecordingSpeech::fail(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    error_ = std::move(error);
}

}  // namespace vh::platform::fake
