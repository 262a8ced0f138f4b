#pragma once
// The headless event loop's queue: an asio::io_context whose tasks are refused once the loop
// has ended. Tasks still queued at the end are skipped and destroyed, never run. Shared with
// the stdin reader thread, which may outlive the backend while it waits for input.

#include <atomic>
#include <functional>
#include <mutex>

#include <asio/io_context.hpp>
#include <asio/post.hpp>

namespace vh::shell::headless {

class LoopGate {
public:
    asio::io_context& io() noexcept { return io_; }

    bool post(std::function<void()> task) {
        std::lock_guard lock(mutex_);
        if (ended_.load()) return false;
        asio::post(io_, [this, task = std::move(task)]() mutable {
            if (!ended_.load()) task();
        });
        return true;
    }

    void end() {
        std::lock_guard lock(mutex_);
        ended_.store(true);
    }

    bool ended() const noexcept { return ended_.load(); }

private:
    std::mutex mutex_;
    std::atomic<bool> ended_{false};
    asio::io_context io_;
};

}  // namespace vh::shell::headless
