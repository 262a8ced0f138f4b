#pragma once
// The bus's second entry, for callers that do not wait: each queued request runs through the
// dispatch procedure as a job of its own on the run time's blocking pool (dispatch blocks), and
// its response arrives on a one-shot channel. No thread waits on an empty queue: before start()
// items wait in a deque; start() hands them over in order, and later items are posted at once.

#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

#include "action_bus/action_types.hpp"
#include "action_bus/dispatch_state.hpp"
#include "rt/runtime.hpp"
#include "shell/app_handle.hpp"

namespace vh::action_bus {

// The receiving end of one queued action. Dropping it is allowed: the action still runs and is
// recorded, and its response is discarded.
class ActionReceiver {
public:
    explicit ActionReceiver(std::future<ActionResponse> future) : future_(std::move(future)) {}

    // Blocks until the response comes; none when no response will come (closed queue). Once.
    std::optional<ActionResponse> wait();

private:
    std::future<ActionResponse> future_;
};

class ActionQueue {
public:
    ActionQueue(rt::Runtime& runtime, DispatchState state);
    ~ActionQueue();
    ActionQueue(const ActionQueue&) = delete;
    ActionQueue& operator=(const ActionQueue&) = delete;

    // Never waits. Once the run time is stopped the queue is closed: prints
    // "ActionBus: Failed to queue action: the action queue is closed" on standard error and
    // drops the item, whose receiver then yields none.
    ActionReceiver push(ActionRequest request, shell::AppHandle app);

    // Hands every waiting item, in order, to the blocking pool; a second call does nothing.
    void start();

private:
    struct Item;

    // Needs mutex_ held.
    void post_locked(std::shared_ptr<Item> item);

    rt::Runtime& runtime_;
    DispatchState state_;
    std::mutex mutex_;
    bool started_ = false;
    std::deque<std::shared_ptr<Item>> waiting_;
};

}  // namespace vh::action_bus
