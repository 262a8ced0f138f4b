#pragma once
// Speech and sound for a driven run that nobody listens to: a system voice that answers every
// document with silence and a sound channel that discards what it is given. Unlike the
// recording fakes they keep nothing, so a long run holds no more memory at its end than at its
// start.

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/sound.hpp"
#include "platform/speech.hpp"

namespace vh::platform::fake {

// A WAV of silence, 16-bit mono at this rate, of the given length.
inline constexpr int kSilentWavRate = 22050;
std::vector<std::uint8_t> silent_wav(std::chrono::milliseconds length);

// Answers each document with 100 ms of silence, so a sentence still takes a moment to say.
class QuietSpeech final : public FallbackSpeech {
public:
    Result<std::vector<std::uint8_t>> synthesize_ssml(std::string_view ssml) override;
};

// Accepts every play and stop and plays nothing.
class DiscardingSoundOut final : public SoundOut {
public:
    Result<void> play_wav(std::span<const std::uint8_t> wav) override;
    Result<void> play_file(std::string_view path, bool loop) override;
    void stop() override;
};

}  // namespace vh::platform::fake
