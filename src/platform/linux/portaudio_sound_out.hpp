#pragma once
// The sound channel on Linux: libsndfile decodes each sound to float frames, and one playback
// thread writes them to PortAudio's default output device at the sound's own rate and channel
// count. A play replaces the sound playing, a looped sound starts again at its end, and stop()
// aborts playback.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/sound.hpp"
#include "platform/sound_codec.hpp"

namespace vh::platform {

class PortAudioSoundOut final : public SoundOut {
public:
    PortAudioSoundOut() = default;
    ~PortAudioSoundOut() override;
    PortAudioSoundOut(const PortAudioSoundOut&) = delete;
    PortAudioSoundOut& operator=(const PortAudioSoundOut&) = delete;

    // The bytes are decoded first, so bytes that are no sound give libsndfile's reason; then,
    // without an output device, "no audio output device" at once.
    Result<void> play_wav(std::span<const std::uint8_t> wav) override;
    Result<void> play_file(std::string_view path, bool loop) override;
    void stop() override;

    // Whether a sound is still being written to the device.
    bool is_playing() const;

private:
    struct Sound {
        std::shared_ptr<const DecodedSound> sound;
        bool loop = false;
    };

    Result<void> start(Result<DecodedSound> decoded, bool loop);
    void run();
    // Writes one sound until it ends or another play or a stop replaces it.
    void play(const Sound& sound, std::uint64_t generation);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Sound> next_;
    bool playing_ = false;
    bool quit_ = false;
    // Moves on with every play and stop; the sound being written ends when it moves.
    std::atomic<std::uint64_t> generation_{0};
    std::thread thread_;
};

}  // namespace vh::platform
