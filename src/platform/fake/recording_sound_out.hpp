#pragma once
// A sound channel that plays nothing: it records every play and stop. Sounds have no length
// here, so the last one started counts as playing until stop() or the next play, as a looped
// sound would.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound.hpp"

namespace vh::platform::fake {

struct SoundPlay {
    std::vector<std::uint8_t> wav{};  // play_wav: the bytes
    std::string path{};               // play_file: the path
    bool loop = false;

    friend bool operator==(const SoundPlay&, const SoundPlay&) = default;
};

class RecordingSoundOut final : public SoundOut {
public:
    Result<void> play_wav(std::span<const std::uint8_t> wav) override;
    Result<void> play_file(std::string_view path, bool loop) override;
    void stop() override;

    // Every play started, in order; failed plays are not here.
    std::vector<SoundPlay> plays() const;
    int stops() const;
    // The sound now playing, if any.
    std::optional<SoundPlay> playing() const;

    // From now on plays fail with the error text (and leave the channel as it was); nullopt
    // makes them work again.
    void fail(std::optional<std::string> error);

private:
    Result<void> start(SoundPlay play);

    mutable std::mutex mutex_;
    std::vector<SoundPlay> plays_;
    int stops_ = 0;
    std::optional<SoundPlay> playing_;
    std::optional<std::string> error_;
};

}  // namespace vh::platform::fake
