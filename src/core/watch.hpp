#pragma once
// A value with change notification: one sender, any number of receivers. send() replaces the
// value, bumps the version and wakes every waiting receiver, also when the value is unchanged.
// A receiver reads the value at any time and can wait until the version differs from the last
// one it has seen. When the sender goes away the channel is closed: receivers still read the
// last value, and a wait ends at once reporting the closure. A mutex and a condition
// variable; nobody holds a lock of the caller's while a receiver waits.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace vh {

namespace detail {

template <class T>
struct WatchState {
    explicit WatchState(T initial) : value(std::move(initial)) {}
    std::mutex mutex;
    std::condition_variable changed;
    T value;
    std::uint64_t version = 0;
    bool closed = false;
    std::size_t waiting = 0;
};

}  // namespace detail

template <class T>
class WatchSender {
public:
    WatchSender() = default;
    explicit WatchSender(std::shared_ptr<detail::WatchState<T>> state) : state_(std::move(state)) {}
    WatchSender(WatchSender&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
    WatchSender& operator=(WatchSender&& other) noexcept {
        if (this != &other) {
            close();
            state_ = std::exchange(other.state_, nullptr);
        }
        return *this;
    }
    WatchSender(const WatchSender&) = delete;
    WatchSender& operator=(const WatchSender&) = delete;
    ~WatchSender() { close(); }

    // Replaces the value and wakes every waiter.
    void send(T value) {
        if (!state_) return;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->value = std::move(value);
            ++state_->version;
        }
        state_->changed.notify_all();
    }

private:
    void close() noexcept {
        if (!state_) return;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->closed = true;
        }
        state_->changed.notify_all();
        state_.reset();
    }

    std::shared_ptr<detail::WatchState<T>> state_;
};

template <class T>
class WatchReceiver {
public:
    WatchReceiver() = default;
    explicit WatchReceiver(std::shared_ptr<detail::WatchState<T>> state)
        : state_(std::move(state)) {}

    // A copy of the current value.
    T borrow() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->value;
    }

    // Blocks until the version differs from the last one this receiver saw (true, and that
    // version is now seen) or the channel is closed (false).
    bool changed() {
        std::unique_lock<std::mutex> lock(state_->mutex);
        ++state_->waiting;
        state_->changed.wait(lock, [&] { return state_->version != seen_ || state_->closed; });
        --state_->waiting;
        if (state_->version == seen_) return false;
        seen_ = state_->version;
        return true;
    }

    // Whether the sender has gone.
    bool is_closed() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->closed;
    }

    // Another receiver that starts at the version this one has seen.
    WatchReceiver clone() const { return WatchReceiver(state_, seen_); }

    // How many receivers are blocked in changed() on this channel (for tests that must know a
    // waiter has arrived).
    std::size_t waiting() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->waiting;
    }

private:
    WatchReceiver(std::shared_ptr<detail::WatchState<T>> state, std::uint64_t seen)
        : state_(std::move(state)), seen_(seen) {}

    std::shared_ptr<detail::WatchState<T>> state_;
    std::uint64_t seen_ = 0;
};

template <class T>
std::pair<WatchSender<T>, WatchReceiver<T>> make_watch(T initial) {
    auto state = std::make_shared<detail::WatchState<T>>(std::move(initial));
    return {WatchSender<T>(state), WatchReceiver<T>(state)};
}

}  // namespace vh
