#pragma once
// What the bus calls to run an action: a handler answers at once (ready) or hands back a future
// that a worker completes (pending).

#include <future>
#include <utility>
#include <variant>

#include "action_bus/action_types.hpp"
#include "shell/app_handle.hpp"

namespace vh::action_bus {

class HandlerResult {
public:
    static HandlerResult ready(ActionResponse response) {
        return HandlerResult(std::move(response));
    }
    static HandlerResult pending(std::shared_future<ActionResponse> future) {
        return HandlerResult(std::move(future));
    }

    bool is_ready() const noexcept { return state_.index() == 0; }
    // Only when is_ready().
    const ActionResponse& response() const { return std::get<0>(state_); }
    // Only when !is_ready().
    const std::shared_future<ActionResponse>& future() const { return std::get<1>(state_); }

    // The answer, waiting for a pending one.
    ActionResponse wait() const { return is_ready() ? response() : future().get(); }

private:
    explicit HandlerResult(ActionResponse response) : state_(std::move(response)) {}
    explicit HandlerResult(std::shared_future<ActionResponse> future) : state_(std::move(future)) {}

    std::variant<ActionResponse, std::shared_future<ActionResponse>> state_;
};

class ActionHandler {
public:
    virtual ~ActionHandler() = default;
    virtual HandlerResult execute(const ActionRequest& request, shell::AppHandle& app) = 0;
};

// The answer of a handler whose actions do not exist yet:
// ready(failure "<Type> actions are not available yet").
HandlerResult not_available_yet(ActionType type);

}  // namespace vh::action_bus
