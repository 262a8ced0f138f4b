#pragma once
// A sound channel and a clock for timing speech output: the channel notes the moment of every
// play and purge; the clock's playback wait ends at once, so a benchmark measures the
// program's own cost and never the length of the sound.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <stop_token>
#include <string_view>
#include <thread>
#include <vector>

#include "core/result.hpp"
#include "platform/clock.hpp"
#include "platform/sound.hpp"

namespace vh::bench {

// Notes the moment of every play and purge.
class MarkingSoundOut final : public platform::SoundOut {
public:
    Result<void> play_wav(std::span<const std::uint8_t>) override {
        mark(plays_);
        return ok();
    }
    Result<void> play_file(std::string_view, bool) override { return ok(); }
    void stop() override { mark(stops_); }

    // Waits for the play with this index and gives its moment.
    std::chrono::steady_clock::time_point wait_play(std::size_t index) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return plays_.size() > index; });
        return plays_[index];
    }
    std::vector<std::chrono::steady_clock::time_point> stops() {
        std::lock_guard lock(mutex_);
        return stops_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        plays_.clear();
        stops_.clear();
    }

private:
    void mark(std::vector<std::chrono::steady_clock::time_point>& list) {
        const auto now = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(mutex_);
            list.push_back(now);
        }
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::chrono::steady_clock::time_point> plays_;
    std::vector<std::chrono::steady_clock::time_point> stops_;
};

// A clock whose playback wait ends at once (or, when holding, only when the sentence is
// stopped, looked at every 20 µs so the wait ends right after the stop), noting when each wait
// ended.
class InstantClock final : public platform::Clock {
public:
    SystemTime system_now() const override { return std::chrono::system_clock::now(); }
    SteadyTime steady_now() const override { return std::chrono::steady_clock::now(); }
    void sleep_for(Duration) override {}
    void call_after(Duration, std::function<void()> fn) override { fn(); }
    bool wait_until(SteadyTime deadline, const std::function<bool()>& ready,
                    std::stop_token stop) override {
        (void)deadline;
        bool result = ready();
        while (hold && !result && !stop.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            result = ready();
        }
        std::lock_guard lock(mutex_);
        wait_ends_.push_back(std::chrono::steady_clock::now());
        return result;
    }
    std::vector<SteadyTime> wait_ends() {
        std::lock_guard lock(mutex_);
        return wait_ends_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        wait_ends_.clear();
    }

    bool hold = false;

private:
    std::mutex mutex_;
    std::vector<SteadyTime> wait_ends_;
};

}  // namespace vh::bench
