#pragma once
// A microphone fed from a script of samples and paced by a clock: each read() takes the next
// frames of the script and sleeps frames / sample rate on the clock, as a real device makes the
// reader wait for them, so a FakeClock's time moves on with the audio.
//
// When the script cannot fill a whole read, the device either goes on with silence (the rest of
// the script, then zeros) or fails the read with the configured error, as a lost device would.

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/sound.hpp"

namespace vh::platform::fake {

class FakeMicrophone final : public Microphone {
public:
    // The device's own format, used when open() asks for the default.
    explicit FakeMicrophone(Clock& clock,
                            AudioFormat device = AudioFormat{16000, 1, SampleFormat::I16});

    // Appends interleaved samples to the script.
    void push_samples(const std::vector<float>& samples);

    // After the script: silence (nullopt, the default) or every read fails with the error.
    void set_end_error(std::optional<std::string> error);

    // Makes open() fail with the error text, as when there is no input device; nullopt undoes.
    void fail_open(std::optional<std::string> error);

    bool is_open() const;
    // Samples still waiting in the script.
    std::size_t samples_left() const;

    Result<AudioFormat> open(int sample_rate, int channels) override;
    Result<std::vector<float>> read(std::size_t frames) override;
    void close() override;

private:
    Clock& clock_;
    const AudioFormat device_;
    mutable std::mutex mutex_;
    std::deque<float> script_;
    std::optional<std::string> end_error_;
    std::optional<std::string> open_error_;
    std::optional<AudioFormat> opened_;
};

}  // namespace vh::platform::fake
