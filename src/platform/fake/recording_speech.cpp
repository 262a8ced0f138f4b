#include "platform/fake/recording_speech.hpp"

#include "platform/sound_codec.hpp"

namespace vh::platform::fake {

Result<std::vector<std::uint8_t>> RecordingSpeech::synthesize_ssml(std::string_view ssml) {
    std::lock_guard lock(mutex_);
    documents_.emplace_back(ssml);
    if (error_) return err(*error_);
    const auto frames = static_cast<std::size_t>(length_.count() * kSampleRate / 1000);
    const std::vector<std::int16_t> silence(frames, 0);
    return encode_wav_pcm16(silence, kSampleRate, 1);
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
