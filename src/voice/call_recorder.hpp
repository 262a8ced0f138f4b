#pragma once
// Remembers the calls made to a service that does not act yet: how many, and the argument of
// each, in call order. Thread-safe; the speech and sound services keep one each so tests can
// see what the rest of the program asked of them.

#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vh::voice {

template <class T>
class CallRecorder {
public:
    void record(T value) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(value));
    }

    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return calls_.size();
    }

    std::optional<T> last() const {
        std::lock_guard lock(mutex_);
        if (calls_.empty()) return std::nullopt;
        return calls_.back();
    }

    std::vector<T> all() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<T> calls_;
};

// A call without an argument worth keeping.
struct Call {};

}  // namespace vh::voice
