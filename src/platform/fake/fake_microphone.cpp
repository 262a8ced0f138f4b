#include "platform/fake/fake_microphone.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace vh::platform::fake {

FakeMicrophone::FakeMicrophone(Clock& clock, AudioFormat device)
    : clock_(clock), device_(device) {}

void FakeMicrophone::push_samples(const std::vector<float>& samples) {
    std::lock_guard lock(mutex_);
    script_.insert(script_.end(), samples.begin(), samples.end());
}

void FakeMicrophone::set_end_error(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    end_error_ = std::move(error);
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
    {
        std::lock_guard lock(mutex_);
        if (!opened_) return err("microphone is not open");
        const std::size_t wanted = frames * static_cast<std::size_t>(opened_->channels);
        if (script_.size() < wanted && end_error_) {
            script_.clear();
            return err(*end_error_);
        }
        const std::size_t taken = std::min(wanted, script_.size());
        block.assign(script_.begin(), script_.begin() + static_cast<std::ptrdiff_t>(taken));
        script_.erase(script_.begin(), script_.begin() + static_cast<std::ptrdiff_t>(taken));
        block.resize(wanted, 0.0F);
        sample_rate = opened_->sample_rate;
    }
    const auto pause = std::chrono::nanoseconds(
        static_cast<std::int64_t>(frames) * 1'000'000'000 / sample_rate);
    clock_.sleep_for(pause);
    return block;
}

void FakeMicrophone::close() {
    std::lock_guard lock(mutex_);
    opened_.reset();
}

}  // namespace vh::platform::fake
