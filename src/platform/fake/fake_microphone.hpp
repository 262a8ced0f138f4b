#pragma once
// A microphone fed from a script of samples and paced by a clock: each read() takes the next
// frames of the script and sleeps frames / sample rate on the clock, as a real device makes the
// reader wait for them, so a FakeClock's time moves on with the audio. paced_by() swaps the
// clock (a driven run of the program paces it by the real one).
//
// When the script cannot fill a whole read, the device either goes on with silence (the rest of
// the script, then zeros), fails the read with the configured error, as a lost device would, or,
// when held, keeps the reader waiting until more samples come, the hold ends or it is closed.
//
// The device can also be missing (default_input() gives none) or its configuration unreadable.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/sound.hpp"

namespace vh::platform::fake {

class FakeMicrophone final : public Microphone {
public:
    // The device's own format, given by default_input() and used when open() asks for the
    // default.
    explicit FakeMicrophone(Clock& clock,
                            AudioFormat device = AudioFormat{16000, 1, SampleFormat::I16});

    // From now on reads sleep on this clock, which the microphone keeps.
    void paced_by(std::shared_ptr<Clock> clock);

    // Appends interleaved samples to the script.
    void push_samples(const std::vector<float>& samples);

    // After the script: silence (nullopt, the default) or every read fails with the error.
    void set_end_error(std::optional<std::string> error);

    // While held, a read the script cannot fill waits for more samples (or the end of the hold,
    // or close()) instead of going on with silence.
    void hold_at_end(bool hold);
    // Waits until a reader waits at the end of the script; false when the limit passed first.
    bool wait_for_reader_at_end(std::chrono::milliseconds limit) const;

    // No input device at all: default_input() gives none (true), or the device is back.
    void set_no_device(bool missing);
    // default_input() fails with the error text; nullopt undoes.
    void fail_default_input(std::optional<std::string> error);
    // Makes open() fail with the error text, as when the device refuses; nullopt undoes.
    void fail_open(std::optional<std::string> error);

    bool is_open() const;
    // Samples still waiting in the script.
    std::size_t samples_left() const;
    // How many reads were made so far.
    std::size_t reads() const;

    Result<std::optional<AudioFormat>> default_input() override;
    Result<AudioFormat> open(int sample_rate, int channels) override;
    Result<std::vector<float>> read(std::size_t frames) override;
    void close() override;

private:
    Clock* clock_;
    std::shared_ptr<Clock> kept_clock_;
    const AudioFormat device_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<float> script_;
    std::optional<std::string> end_error_;
    std::optional<std::string> open_error_;
    std::optional<std::string> default_error_;
    std::optional<AudioFormat> opened_;
    bool no_device_ = false;
    bool hold_ = false;
    bool reader_at_end_ = false;
    std::size_t reads_ = 0;
};

}  // namespace vh::platform::fake
