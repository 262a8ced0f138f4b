#pragma once
// A queue whose items are handled in order, one at a time, by a single worker thread that is
// started when work arrives and ends when it finds the queue empty, so no thread sits idle.
//
// The queue is plain data kept under its owner's lock beside the owner's other fields, so the
// owner changes them together in one step (the speech output, for one, moves what waits to its
// resume list as it stops). Every member is called with that lock held; the worker takes one
// item under the lock and handles it without the lock.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/result.hpp"
#include "rt/threads.hpp"

namespace vh::rt {

// Starts a detached thread running the body; the error says why none started.
using ThreadStarter = std::function<Result<void>(std::function<void()>)>;

template <class Item>
class SerialQueue {
public:
    // Workers started without a starter of the owner's are threads with this name.
    explicit SerialQueue(std::string worker_name) : worker_name_(std::move(worker_name)) {}

    void push(Item item) { items_.push_back(std::move(item)); }

    // Starts a worker running `body` unless one runs or nothing waits; an empty `start` starts
    // a named thread. The error is the starter's: then no worker runs and the items stay
    // queued, so the next call tries again.
    Result<void> ensure_worker(const ThreadStarter& start, std::function<void()> body) {
        if (running_ || items_.empty()) return ok();
        running_ = true;
        Result<void> started =
            start ? start(std::move(body)) : start_thread(worker_name_, std::move(body));
        if (!started) running_ = false;
        return started;
    }

    // For the worker: the next item; none when the queue is empty, which ends the worker (the
    // next push and ensure_worker start a new one).
    std::optional<Item> take() {
        if (items_.empty()) {
            running_ = false;
            return std::nullopt;
        }
        std::optional<Item> item(std::move(items_.front()));
        items_.pop_front();
        return item;
    }

    bool worker_running() const noexcept { return running_; }

    // The items waiting, for an owner that moves or drops them.
    std::deque<Item>& items() noexcept { return items_; }

private:
    std::string worker_name_;
    std::deque<Item> items_;
    bool running_ = false;
};

}  // namespace vh::rt
