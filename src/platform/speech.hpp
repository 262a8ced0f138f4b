#pragma once
// The system's own speech synthesiser, used when the bundled voice is missing.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace vh::platform {

class FallbackSpeech {
public:
    virtual ~FallbackSpeech() = default;

    // Synthesizes an SSML 1.0 document with the default system voice and returns the speech as
    // the bytes of a WAV file. A synthesis runs to its end; the error is the synthesiser's text
    // when the document cannot be spoken.
    virtual Result<std::vector<std::uint8_t>> synthesize_ssml(std::string_view ssml) = 0;
};

}  // namespace vh::platform
