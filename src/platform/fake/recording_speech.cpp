#include "platform/fake/recording_speech.hpp"

namespace vh::platform::fake {

Result<std::vector<std::uint8_t>> RecordingSpeech::synthesize_ssml(std::string_view ssml) {
    std::lock_guard lock(mutex_);
    documents_.emplace_back(ssml);
    if (error_) return err(*error_);
    return silent_wav(length_);
}

std::vector<std::string> RecordingSpeech::documents() const {
    std::lock_guard lock(mutex_);
    return documents_;
}

void RecordingSpeech::set_length(std::chrono::milliseconds length) {
    std::lock_guard lock(mutex_);
    length_ = length;
}

void RecordingSpeech::fail(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    error_ = std::move(error);
}

}  // namespace vh::platform::fake
