#include "platform/fake/quiet_sound.hpp"

#include "platform/sound_codec.hpp"

namespace vh::platform::fake {

std::vector<std::uint8_t> silent_wav(std::chrono::milliseconds length) {
    const auto frames = static_cast<std::size_t>(length.count() * kSilentWavRate / 1000);
    const std::vector<std::int16_t> silence(frames, 0);
    return encode_wav_pcm16(silence, kSilentWavRate, 1);
}

Result<std::vector<std::uint8_t>> QuietSpeech::synthesize_ssml(std::string_view) {
    return silent_wav(std::chrono::milliseconds(100));
}

Result<void> DiscardingSoundOut::play_wav(std::span<const std::uint8_t>) { return ok(); }

Result<void> DiscardingSoundOut::play_file(std::string_view, bool) { return ok(); }

void DiscardingSoundOut::stop() {}

}  // namespace vh::platform::fake
