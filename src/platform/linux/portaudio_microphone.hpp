#pragma once
// The microphone on Linux: PortAudio's default input device, read with blocking reads. The
// device is opened in its default sample rate with up to two of its channels, in 16-bit
// integer samples when it takes them (each converted to s / 32767), else in 32-bit floats.

#include <portaudio.h>

#include <mutex>
#include <optional>

#include "platform/sound.hpp"

namespace vh::platform {

class PortAudioMicrophone final : public Microphone {
public:
    PortAudioMicrophone() = default;
    ~PortAudioMicrophone() override;
    PortAudioMicrophone(const PortAudioMicrophone&) = delete;
    PortAudioMicrophone& operator=(const PortAudioMicrophone&) = delete;

    // PortAudio's set-up error when it could not be set up; none without an input device.
    Result<std::optional<AudioFormat>> default_input() override;
    // Opens and starts capture (PortAudio does both in one go here); the error is PortAudio's.
    Result<AudioFormat> open(int sample_rate, int channels) override;
    // An input overflow only means samples were lost before this read; the read still counts.
    Result<std::vector<float>> read(std::size_t frames) override;
    void close() override;

private:
    void close_locked();

    std::mutex mutex_;
    PaStream* stream_ = nullptr;
    AudioFormat opened_;
    // The last format default_input() found, so open() in it needs no second look.
    std::optional<AudioFormat> probed_;
};

}  // namespace vh::platform
