#pragma once
// The system's own speech synthesiser, used when the bundled voice is missing.

#include <string_view>

#include "core/result.hpp"

namespace vh::platform {

class FallbackSpeech {
public:
    virtual ~FallbackSpeech() = default;

    // Speaks an SSML 1.0 document with the default system voice and returns when the speech has
    // ended or stop() cut it short (both are success). The error is the synthesiser's text when
    // the document cannot be spoken.
    virtual Result<void> speak_ssml(std::string_view ssml) = 0;

    // Cuts off any speech under way; safe to call from any thread and when nothing is spoken.
    virtual void stop() = 0;
};

}  // namespace vh::platform
