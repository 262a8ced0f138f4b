#pragma once
// SharedGuarded<T>: the read-write form of Guarded<T>. Many readers may hold it at once, one
// writer alone. Like Guarded, it becomes poisoned when an exception unwinds while either kind
// of lock is held, and every later read() or write() then fails with kPoisonedLockText.

#include <atomic>
#include <exception>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "core/guarded.hpp"
#include "core/result.hpp"

namespace vh {

template <class T>
class SharedGuarded;

// Access to the value of a SharedGuarded<T> under a shared (Lock = std::shared_lock) or an
// exclusive (Lock = std::unique_lock) lock; releases it when destroyed.
template <class T, class Value, class Lock>
class SharedGuard {
public:
    SharedGuard(SharedGuard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)),
          lock_(std::move(other.lock_)),
          uncaught_at_lock_(other.uncaught_at_lock_) {}
    SharedGuard& operator=(SharedGuard&&) = delete;
    SharedGuard(const SharedGuard&) = delete;
    SharedGuard& operator=(const SharedGuard&) = delete;

    ~SharedGuard() {
        if (owner_ != nullptr && std::uncaught_exceptions() > uncaught_at_lock_) {
            owner_->poisoned_.store(true);
        }
    }

    Value& operator*() const noexcept { return owner_->value_; }
    Value* operator->() const noexcept { return &owner_->value_; }
    Value& get() const noexcept { return owner_->value_; }

private:
    friend class SharedGuarded<T>;
    SharedGuard(SharedGuarded<T>& owner, Lock lock)
        : owner_(&owner), lock_(std::move(lock)), uncaught_at_lock_(std::uncaught_exceptions()) {}

    SharedGuarded<T>* owner_;
    Lock lock_;
    int uncaught_at_lock_;
};

template <class T>
class SharedGuarded {
public:
    using ReadGuard = SharedGuard<T, const T, std::shared_lock<std::shared_mutex>>;
    using WriteGuard = SharedGuard<T, T, std::unique_lock<std::shared_mutex>>;

    template <class... Args>
    explicit SharedGuarded(Args&&... args) : value_(std::forward<Args>(args)...) {}

    SharedGuarded(const SharedGuarded&) = delete;
    SharedGuarded& operator=(const SharedGuarded&) = delete;

    Result<ReadGuard> read() {
        std::shared_lock<std::shared_mutex> lock(mutex_);
        if (poisoned_.load()) return err(kPoisonedLockText);
        return ReadGuard(*this, std::move(lock));
    }

    Result<WriteGuard> write() {
        std::unique_lock<std::shared_mutex> lock(mutex_);
        if (poisoned_.load()) return err(kPoisonedLockText);
        return WriteGuard(*this, std::move(lock));
    }

    bool is_poisoned() const noexcept { return poisoned_.load(); }

    // Lets tests drive the poisoned-lock fallbacks without throwing inside a lock.
    void poison_for_test() { poisoned_.store(true); }

private:
    friend ReadGuard;
    friend WriteGuard;
    std::shared_mutex mutex_;
    std::atomic<bool> poisoned_{false};
    T value_;
};

}  // namespace vh
