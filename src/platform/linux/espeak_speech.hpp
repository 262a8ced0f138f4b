#pragma once
// The system voice on Linux: the espeak-ng library, synthesizing SSML into memory.

#include <mutex>

#include "platform/speech.hpp"

namespace vh::platform {

class EspeakSpeech final : public FallbackSpeech {
public:
    // The library is set up on the first synthesis, once per process.
    EspeakSpeech() = default;

    // The speech as a mono 16-bit WAV at the library's rate (22,050 Hz). The error is
    // "espeak-ng error <code>" with the library's code, or "espeak-ng cannot be loaded: <why>"
    // when the library (opened on the first synthesis) is missing.
    Result<std::vector<std::uint8_t>> synthesize_ssml(std::string_view ssml) override;
};

}  // namespace vh::platform
