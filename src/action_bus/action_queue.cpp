#include "action_bus/action_queue.hpp"

#include <utility>


#include "action_bus/dispatch.hpp"
#include "diag/diag.hpp"
#include "rt/catch_all.hpp"

namespace vh::action_bus {

struct ActionQueue::Item {
    ActionRequest request;
    shell::AppHandle app;
    std::promise<ActionResponse> reply;
};

std::optional<ActionResponse> ActionReceiver::wait() {
    if (!future_.valid()) return std::nullopt;
    try {
        return future_.get();
    } catch (const std::future_error&) {
        return std::nullopt;  // the item was dropped unanswered
    }
}

ActionQueue::ActionQueue(rt::Runtime& runtime, DispatchState state)
    : runtime_(runtime), state_(std::move(state)) {}

ActionQueue::~ActionQueue() = default;

ActionReceiver ActionQueue::push(ActionRequest request, shell::AppHandle app) {
    auto item = std::make_shared<Item>(Item{std::move(request), std::move(app), {}});
    ActionReceiver receiver(item->reply.get_future());
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) {
        waiting_.push_back(std::move(item));
    } else {
        post_locked(std::move(item));
    }
    return receiver;
}

void ActionQueue::start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (started_) return;
    started_ = true;
    while (!waiting_.empty()) {
        post_locked(std::move(waiting_.front()));
        waiting_.pop_front();
    }
}

void ActionQueue::post_locked(std::shared_ptr<Item> item) {
    if (runtime_.stopped()) {
        diag::err("ActionBus: Failed to queue action: the action queue is closed");
        return;  // the dropped promise tells the receiver that no response will come
    }
    runtime_.post_blocking([state = state_, item = std::move(item)]() mutable {
        auto job = [&] {
            item->reply.set_value(run_dispatch(state, item->request, item->app, {}));
        };
        rt::run_guarded(job);
    });
}

}  // namespace vh::action_bus
