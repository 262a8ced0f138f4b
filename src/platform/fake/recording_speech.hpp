#pragma once
// Fallback speech that speaks nothing: it records each SSML document and each stop, and can be
// told to fail. A document counts as spoken at once.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/speech.hpp"

namespace vh::platform::fake {

class RecordingSpeech final : public FallbackSpeech {
public:
    Result<void> speak_ssml(std::string_view ssml) override;
    void stop() override;

    // The documents given to speak_ssml, failed ones included.
    std::vector<std::string> spoken() const;
    int stops() const;

    // From now on speak_ssml fails with the error text; nullopt makes it work again.
    void fail(std::optional<std::string> error);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> spoken_;
    int stops_ = 0;
    std::optional<std::string> error_;
};

}  // namespace vh::platform::fake
