#pragma once
// Fallback speech that speaks nothing: it records each SSML document and answers with a valid
// WAV of silence (silent_wav, 100 ms unless set), and can be told to fail.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/quiet_sound.hpp"
#include "platform/speech.hpp"

namespace vh::platform::fake {

class RecordingSpeech final : public FallbackSpeech {
public:
    Result<std::vector<std::uint8_t>> synthesize_ssml(std::string_view ssml) override;

    // The documents given to synthesize_ssml, failed ones included.
    std::vector<std::string> documents() const;

    // The length of the silence each synthesis answers with.
    void set_length(std::chrono::milliseconds length);

    // From now on synthesize_ssml fails with the error text; nullopt makes it work again.
    void fail(std::optional<std::string> error);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> documents_;
    std::chrono::milliseconds length_{100};
    std::optional<std::string> error_;
};

}  // namespace vh::platform::fake
