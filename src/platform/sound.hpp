#pragma once
// Sound out and microphone in.
//
// SoundOut is one playback channel for the whole process: starting a sound cuts whatever was
// playing, and stop() silences it. Playback never blocks the caller.
//
// Microphone reads blocks of samples from the default input device. Samples come as 32-bit
// floats in [-1, 1], interleaved by channel, whatever the device's own format: signed 16-bit
// samples become s / 32767, unsigned 16-bit ones (s - 32768) / 32768, floats pass unchanged.
// Floats keep every device format exact; recordings are stored as 16-bit PCM by the caller.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace vh::platform {

class SoundOut {
public:
    virtual ~SoundOut() = default;

    // Starts playing a whole RIFF WAVE file held in memory. The bytes are copied, so the caller
    // may drop its buffer at once. The error is for bytes the player cannot use.
    virtual Result<void> play_wav(std::span<const std::uint8_t> wav) = 0;

    // Starts playing a WAV file, once or looped until the next play or stop().
    virtual Result<void> play_file(std::string_view path, bool loop) = 0;

    // Silences the channel; nothing playing is not an error.
    virtual void stop() = 0;
};

// The device's native sample layout, reported for the start-up line.
enum class SampleFormat { I16, U16, F32 };

struct AudioFormat {
    int sample_rate = 0;  // frames per second
    int channels = 0;
    SampleFormat format = SampleFormat::F32;

    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

// The short name of a sample format: "I16", "U16", "F32".
std::string_view sample_format_name(SampleFormat format);

class Microphone {
public:
    virtual ~Microphone() = default;

    // The default input device's own format: its default sample rate, up to two of its
    // channels, and 16-bit integer samples when it takes them, else 32-bit floats. None when
    // there is no input device; the error says why the devices could not be asked.
    virtual Result<std::optional<AudioFormat>> default_input() = 0;

    // Opens the default input device and starts capture. A zero sample rate or channel count
    // asks for the device's default. The value is the format actually opened; the error says
    // why there is no capture (no device, a format the device refuses). Opening again reopens.
    virtual Result<AudioFormat> open(int sample_rate, int channels) = 0;

    // Blocks until `frames` frames have been captured and returns them (frames * channels
    // samples). The error is for a closed or lost device.
    virtual Result<std::vector<float>> read(std::size_t frames) = 0;

    // Stops capture; read() fails until the next open().
    virtual void close() = 0;
};

}  // namespace vh::platform
