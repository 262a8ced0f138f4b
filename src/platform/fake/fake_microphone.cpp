#include "platform/fake/fake_microphone.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vh::platform::fake {

FakeMicrophone::FakeMicrophone(Clock& clock, AudioFormat device)
    : clock_(&clock), device_(device) {}

void FakeMicrophone::paced_by(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(mutex_);
    clock_ = clock.get();
    kept_clock_ = std::move(clock);
}

void FakeMicrophone::push_samples(const std::vector<float>& samples) {
    {
        std::lock_guard lock(mutex_);
        script_.insert(script_.end(), samples.begin(), samples.end());
        // A waiting reader looks again before it counts as waiting at the end.
        reader_at_end_ = false;
    }
    changed_.notify_all();
}

void FakeMicrophone::set_end_error(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    end_error_ = std::move(error);
}

void FakeMicrophone::hold_at_end(bool hold) {
    {
        std::lock_guard lock(mutex_);
        hold_ = hold;
    }
    changed_.notify_all();
}

bool FakeMicrophone::wait_for_reader_at_end(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return reader_at_end_; });
}

void FakeMicrophone::set_no_device(bool missing) {
    std::lock_guard lock(mutex_);
    no_device_ = missing;
}

void FakeMicrophone::fail_default_input(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    default_error_ = std::move(error);
}

void FakeMicrophone::fail_open(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    open_error_ = std::move(error);
}

bool FakeMicrophone::is_open() const {
    std::lock_guard lock(mutex_);
    return opened_.has_value();
}

std::size_t FakeMicrophone::samples_left() const {
    std::lock_guard lock(mutex_);
    return script_.size();
}

std::size_t FakeMicrophone::reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

Result<std::optional<AudioFormat>> FakeMicrophone::default_input() {
    std::lock_guard lock(mutex_);
    if (default_error_) return err(*default_error_);
    if (no_device_) return std::optional<AudioFormat>{};
    return std::optional<AudioFormat>{device_};
}

Result<AudioFormat> FakeMicrophone::open(int sample_rate, int channels) {
    std::lock_guard lock(mutex_);
    if (open_error_) return err(*open_error_);
    AudioFormat format = device_;
    if (sample_rate != 0) format.sample_rate = sample_rate;
    if (channels != 0) format.channels = channels;
    if (format.sample_rate <= 0 || format.channels <= 0) return err("invalid audio format");
    opened_ = format;
    return format;
}

Result<std::vector<float>> FakeMicrophone::read(std::size_t frames) {
    std::vector<float> block;
    int sample_rate = 0;
    Clock* clock = nullptr;
    {
        std::unique_lock lock(mutex_);
        ++reads_;
        if (!opened_) return err("microphone is not open");
        const std::size_t wanted = frames * static_cast<std::size_t>(opened_->channels);
        while (hold_ && opened_ && script_.size() < wanted) {
            reader_at_end_ = true;
            changed_.notify_all();
            changed_.wait(lock);
        }
        reader_at_end_ = false;
        if (!opened_) return err("microphone is not open");
        if (script_.size() < wanted && end_error_) {
            script_.clear();
            return err(*end_error_);
        }
        const std::size_t taken = std::min(wanted, script_.size());
        block.assign(script_.begin(), script_.begin() + static_cast<std::ptrdiff_t>(taken));
        script_.erase(script_.begin(), script_.begin() + static_cast<std::ptrdiff_t>(taken));
        block.resize(wanted, 0.0F);
        sample_rate = opened_->sample_rate;
        clock = clock_;
    }
    const auto pause = std::chrono::nanoseconds(
        static_cast<std::int64_t>(frames) * 1'000'000'000 / sample_rate);
    clock->sleep_for(pause);
    return block;
}

void FakeMicrophone::close() {
    {
        std::lock_guard lock(mutex_);
        opened_.reset();
    }
    changed_.notify_all();
}

}  // namespace vh::platform::fake
