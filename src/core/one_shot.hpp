#pragma once
// A single-use channel of one sender and one receiver. The receiver completes exactly once: with
// the value when the sender sends it, or as closed when the sender goes away without sending. A
// send whose receiver has gone fails and the value is dropped. A mutex and a condition variable;
// no lock is held by anyone while the receiver waits.
//
// A waiter can also wait for a second event on the same condition variable: whoever makes that
// event happen does so through the receiver's waker(), which changes state under the signal's
// lock and wakes the waiter.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <utility>

namespace vh {

enum class OneShotWait {
    Value,     // the sender sent; take() gives the value
    Closed,    // the sender went away without sending
    Woken,     // the extra condition holds
    TimedOut,  // the deadline passed first
};

namespace detail {

struct OneShotCore {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
    bool receiver_gone = false;
};

template <class T>
struct OneShotState : OneShotCore {
    std::optional<T> value;
};

// When the signal and the extra condition are both ready, either may be reported.
inline bool coin_flip() {
    thread_local std::minstd_rand engine{std::random_device{}()};
    return (engine() & 1U) != 0;
}

}  // namespace detail

// Changes state shared with a waiting receiver under the signal's lock, then wakes it.
class OneShotWaker {
public:
    explicit OneShotWaker(std::shared_ptr<detail::OneShotCore> core) : core_(std::move(core)) {}

    template <class Fn>
    void with_lock(Fn&& change) const {
        if (!core_) {
            std::forward<Fn>(change)();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(core_->mutex);
            std::forward<Fn>(change)();
        }
        core_->changed.notify_all();
    }

private:
    std::shared_ptr<detail::OneShotCore> core_;
};

template <class T>
class OneShotSender {
public:
    OneShotSender() = default;
    explicit OneShotSender(std::shared_ptr<detail::OneShotState<T>> state)
        : state_(std::move(state)) {}
    OneShotSender(OneShotSender&&) noexcept = default;
    OneShotSender& operator=(OneShotSender&& other) noexcept {
        if (this != &other) {
            close();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    OneShotSender(const OneShotSender&) = delete;
    OneShotSender& operator=(const OneShotSender&) = delete;
    ~OneShotSender() { close(); }

    // False, and the value dropped, when the receiver has gone or this sender was used already.
    bool send(T value) {
        if (!state_) return false;
        bool delivered = false;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            if (!state_->receiver_gone) {
                state_->value.emplace(std::move(value));
                delivered = true;
            }
        }
        state_->changed.notify_all();
        state_.reset();
        return delivered;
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

    std::shared_ptr<detail::OneShotState<T>> state_;
};

template <class T>
class OneShotReceiver {
public:
    using Clock = std::chrono::steady_clock;

    OneShotReceiver() = default;
    explicit OneShotReceiver(std::shared_ptr<detail::OneShotState<T>> state)
        : state_(std::move(state)) {}
    OneShotReceiver(OneShotReceiver&&) noexcept = default;
    OneShotReceiver& operator=(OneShotReceiver&& other) noexcept {
        if (this != &other) {
            leave();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    OneShotReceiver(const OneShotReceiver&) = delete;
    OneShotReceiver& operator=(const OneShotReceiver&) = delete;
    ~OneShotReceiver() { leave(); }

    // Waits for the value or the close, until the deadline (none: for ever).
    OneShotWait wait_until(std::optional<Clock::time_point> deadline) {
        return wait_until(deadline, [] { return false; });
    }

    // As above, and also ends when `also()` holds; it is checked under the signal's lock, and
    // whoever makes it true does so through waker().
    template <class Condition>
    OneShotWait wait_until(std::optional<Clock::time_point> deadline, Condition also) {
        if (!state_) return OneShotWait::Closed;
        std::unique_lock<std::mutex> lock(state_->mutex);
        const auto signalled = [&] { return state_->value.has_value() || state_->closed; };
        const auto ready = [&] { return signalled() || also(); };
        if (deadline) {
            if (!state_->changed.wait_until(lock, *deadline, ready)) return OneShotWait::TimedOut;
        } else {
            state_->changed.wait(lock, ready);
        }
        const bool woken = also();
        if (signalled() && (!woken || detail::coin_flip())) {
            return state_->value.has_value() ? OneShotWait::Value : OneShotWait::Closed;
        }
        return OneShotWait::Woken;
    }

    // The value once it has arrived (and not been taken yet).
    std::optional<T> take() {
        if (!state_) return std::nullopt;
        std::lock_guard<std::mutex> lock(state_->mutex);
        std::optional<T> value = std::move(state_->value);
        state_->value.reset();
        return value;
    }

    OneShotWaker waker() const { return OneShotWaker(state_); }

private:
    void leave() noexcept {
        const std::shared_ptr<detail::OneShotState<T>> state = std::move(state_);
        if (!state) return;
        std::lock_guard<std::mutex> lock(state->mutex);
        state->receiver_gone = true;
        state->value.reset();
    }

    std::shared_ptr<detail::OneShotState<T>> state_;
};

template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> make_one_shot() {
    auto state = std::make_shared<detail::OneShotState<T>>();
    return {OneShotSender<T>(state), OneShotReceiver<T>(state)};
}

}  // namespace vh
