#pragma once
// A flag that is set once and that any number of threads can wait for, each with a deadline and
// a stop token. Whoever finishes the work sets it, which wakes every waiter at once: nothing
// polls. A value that goes with it is written through complete_with, under the flag's lock.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <utility>

namespace vh {

class Completion {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Sets the flag and wakes every waiter; false (and nothing done) when it was set already.
    bool complete() {
        return complete_with([] {});
    }

    // Runs `set` under the flag's lock and then sets the flag, unless it was set already.
    template <class Fn>
    bool complete_with(Fn&& set) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (done_) return false;
            std::forward<Fn>(set)();
            done_ = true;
        }
        changed_.notify_all();
        return true;
    }

    bool is_complete() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return done_;
    }

    // True once the flag is set; false when the deadline passes or stop is requested first.
    // TimePoint::max() waits without a deadline.
    bool wait_until(TimePoint deadline, std::stop_token stop) const {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto done = [this] { return done_; };
        if (deadline == TimePoint::max()) return changed_.wait(lock, stop, done);
        return changed_.wait_until(lock, stop, deadline, done);
    }

    // Runs `read` under the flag's lock (for the value that goes with it).
    template <class Fn>
    decltype(auto) with_lock(Fn&& read) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::forward<Fn>(read)();
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable_any changed_;
    bool done_ = false;
};

}  // namespace vh
