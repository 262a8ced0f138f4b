#pragma once
// Guarded<T>: shared state behind a mutex that becomes poisoned when an exception unwinds
// while the lock is held. A poisoned lock refuses every later lock() with one fixed text,
// which synchronous commands pass on unchanged, so one failed task never leaves half-updated
// state in use and never ends the program.

#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

#include "core/result.hpp"

namespace vh {

inline constexpr const char* kPoisonedLockText = "poisoned lock: another task failed inside";

template <class T>
class Guarded;

// Exclusive access to the value of a Guarded<T>; releases the lock when destroyed.
template <class T>
class Guard {
public:
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)),
          lock_(std::move(other.lock_)),
          uncaught_at_lock_(other.uncaught_at_lock_) {}
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    ~Guard() {
        // Unwinding that began after lock() means the holder failed midway.
        if (owner_ != nullptr && std::uncaught_exceptions() > uncaught_at_lock_) {
            owner_->poisoned_.store(true);
        }
    }

    T& operator*() const noexcept { return owner_->value_; }
    T* operator->() const noexcept { return &owner_->value_; }
    T& get() const noexcept { return owner_->value_; }

private:
    friend class Guarded<T>;
    Guard(Guarded<T>& owner, std::unique_lock<std::mutex> lock)
        : owner_(&owner), lock_(std::move(lock)), uncaught_at_lock_(std::uncaught_exceptions()) {}

    Guarded<T>* owner_;
    std::unique_lock<std::mutex> lock_;
    int uncaught_at_lock_;
};

template <class T>
class Guarded {
public:
    template <class... Args>
    explicit Guarded(Args&&... args) : value_(std::forward<Args>(args)...) {}

    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    Result<Guard<T>> lock() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (poisoned_.load()) {
            return err(kPoisonedLockText);
        }
        return Guard<T>(*this, std::move(lock));
    }

    bool is_poisoned() const noexcept { return poisoned_.load(); }

    // Lets tests drive the poisoned-lock fallbacks without throwing inside a lock.
    void poison_for_test() { poisoned_.store(true); }
    // For process-wide locks that later tests in the same process use again.
    void clear_poison_for_test() { poisoned_.store(false); }

private:
    friend class Guard<T>;
    std::mutex mutex_;
    std::atomic<bool> poisoned_{false};
    T value_;
};

}  // namespace vh
