#pragma once
// What the bus calls to run an action: a handler answers at once (ready) or hands back a pending
// response that a job elsewhere gives later (pending).

#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <variant>

#include "action_bus/action_types.hpp"
#include "core/completion.hpp"
#include "shell/app_handle.hpp"

namespace vh::action_bus {

// An answer that comes later. The job that runs the action gives it once; the bus waits on
// done() with its deadline and stop token, so the answer ends the wait the moment it is given.
class PendingResponse {
public:
    // The first answer stays; a later one is dropped and gives false.
    bool give(ActionResponse response) {
        return done_.complete_with([&] { response_ = std::move(response); });
    }

    const Completion& done() const noexcept { return done_; }

    // The answer; only once done() is complete.
    ActionResponse response() const {
        return done_.with_lock([this] { return *response_; });
    }

    // Waits for the answer without limit.
    ActionResponse wait() const {
        (void)done_.wait_until(Completion::TimePoint::max(), {});
        return response();
    }

private:
    Completion done_;
    std::optional<ActionResponse> response_;
};

class HandlerResult {
public:
    static HandlerResult ready(ActionResponse response) {
        return HandlerResult(std::move(response));
    }
    static HandlerResult pending(std::shared_ptr<const PendingResponse> pending) {
        return HandlerResult(std::move(pending));
    }

    bool is_ready() const noexcept { return state_.index() == 0; }
    // Only when is_ready().
    const ActionResponse& response() const { return std::get<0>(state_); }
    // Only when !is_ready().
    const PendingResponse& pending() const { return *std::get<1>(state_); }

    // The answer, waiting for a pending one.
    ActionResponse wait() const { return is_ready() ? response() : pending().wait(); }

private:
    explicit HandlerResult(ActionResponse response) : state_(std::move(response)) {}
    explicit HandlerResult(std::shared_ptr<const PendingResponse> pending)
        : state_(std::move(pending)) {}

    std::variant<ActionResponse, std::shared_ptr<const PendingResponse>> state_;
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

}  // namespace vh::action_bus
