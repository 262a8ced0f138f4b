#pragma once
// What the bus calls to run an action: a handler answers at once (ready) or hands back a future
// that a worker completes (pending).

#include <future>
#include <stop_token>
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

// A handler answers every outcome as an ActionResponse and throws nothing. The bus holds no lock
// while execute runs and calls it from several threads at once. A pending job runs elsewhere
// and may be abandoned at the bus's time limit, so it owns copies of what it uses (the request,
// the application handle), never references into the call.
class ActionHandler {
public:
    virtual ~ActionHandler() = default;
    virtual HandlerResult execute(const ActionRequest& request, shell::AppHandle& app) = 0;
};

// The stop token of the dispatch whose execute runs on this thread; outside any dispatch, a
// token that can never stop. A pending job that wants to notice cancellation captures it.
std::stop_token current_stop_token() noexcept;

// Sets current_stop_token() for its lifetime, then restores the previous one.
class StopTokenScope {
public:
    explicit StopTokenScope(std::stop_token token) noexcept;
    ~StopTokenScope();
    StopTokenScope(const StopTokenScope&) = delete;
    StopTokenScope& operator=(const StopTokenScope&) = delete;

private:
    std::stop_token previous_;
};

// The answer of a handler whose actions do not exist yet:
// ready(failure "<Type> actions are not available yet").
HandlerResult not_available_yet(ActionType type);

}  // namespace vh::action_bus
