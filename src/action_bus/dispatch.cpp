#include "action_bus/dispatch.hpp"

#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "action_bus/printed_form.hpp"
#include "dev_log.hpp"
#include "diag/diag.hpp"
#include "ipc/assistant_events.hpp"
#include "ipc/events.hpp"
#include "rt/catch_all.hpp"

namespace vh::action_bus {
namespace {

using platform::Clock;

constexpr const char* kTab = "Actions";

ActionResponse unknown_category(const ActionRequest& request) {
    return ActionResponse::failed("Unknown action category: " + request.category);
}

ActionResponse cancelled() { return ActionResponse::failed(kCancelledText); }

// Events are best effort: a shell that cannot take one loses it.
void emit_quietly(const shell::AppHandle& app, const char* name, const OrderedJson& payload) {
    try {
        app.emit(name, payload);
    } catch (...) {
    }
}

std::uint64_t epoch_seconds(Clock::SystemTime now) {
    const auto since_epoch = now.time_since_epoch();
    if (since_epoch.count() < 0) return 0;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

void record_turn(const DispatchState& state, const std::string& text) {
    if (state.conversation) {
        if (auto context = state.conversation->lock()) {
            (*context)->add_history(std::string(ipc::kAssistantName), text,
                                    epoch_seconds(state.clock->system_now()));
        }
    }
    if (state.db) {
        if (auto db = state.db->lock()) {
            (void)(*db)->add_conversation_entry(ipc::kAssistantName, text);
        }
    }
}

std::shared_ptr<ActionHandler> find_handler(const DispatchState& state, ActionType type) {
    if (!state.handlers) return nullptr;
    auto table = state.handlers->read();
    if (!table) return nullptr;
    const auto found = (*table)->find(type);
    return found == (*table)->end() ? nullptr : found->second;
}

// One handler call under the time limit. None when stop was requested during the wait. A
// pending answer ends the wait the moment it is given.
std::optional<ActionResponse> run_handler(const DispatchState& state, ActionHandler& handler,
                                          const ActionRequest& request, shell::AppHandle& app,
                                          std::uint64_t limit_seconds, const char* timeout_prefix,
                                          const std::stop_token& stop) {
    const auto deadline = deadline_after_seconds(state.clock->steady_now(), limit_seconds);
    std::optional<HandlerResult> result;
    try {
        StopTokenScope scope(stop);
        result.emplace(handler.execute(request, app));
    } catch (...) {
        return ActionResponse::failed(rt::failure_text(std::current_exception()));
    }
    if (result->is_ready()) return result->response();

    const PendingResponse& pending = result->pending();
    if (state.clock->wait_for_completion(deadline, pending.done(), stop)) {
        return pending.response();
    }
    if (stop.stop_requested()) return std::nullopt;
    return ActionResponse::failed(std::string(timeout_prefix) + " timed out after " +
                                  std::to_string(limit_seconds) + " seconds");
}

// One attempt with the executor chosen afresh: the type's handler, else the plug-in handler,
// else the category fallback.
std::optional<ActionResponse> run_attempt(const DispatchState& state,
                                          const ActionRequest& request, shell::AppHandle& app,
                                          std::uint64_t limit_seconds,
                                          const std::stop_token& stop) {
    if (auto handler = find_handler(state, request.action_type)) {
        return run_handler(state, *handler, request, app, limit_seconds, "Action", stop);
    }
    if (auto plugin = find_handler(state, ActionType::PluginExecution)) {
        return run_handler(state, *plugin, request, app, limit_seconds, "Plugin Action", stop);
    }
    try {
        // The category executors see the dispatch's stop token as handlers do.
        StopTokenScope scope(stop);
        return state.fallback ? state.fallback(request) : unknown_category(request);
    } catch (...) {
        return ActionResponse::failed(rt::failure_text(std::current_exception()));
    }
}

void record_execution(const DispatchState& state, const ActionRequest& request,
                      const ActionResponse& response, double duration_ms,
                      std::uint64_t counter) {
    if (!state.db) return;
    auto db = state.db->lock();
    if (!db) return;
    const std::string& output =
        (response.success || !response.error) ? response.output : *response.error;
    std::optional<std::string_view> error;
    if (response.error) error = *response.error;
    (void)(*db)->log_task_execution(request.action_id, recorded_command(request), output,
                                    response.success, error, duration_ms,
                                    retries_column(counter));
}

OrderedJson start_payload(const ActionRequest& request) {
    OrderedJson payload = OrderedJson::object();
    payload["action_type"] = std::string(action_type_name(request.action_type));
    payload["category"] = request.category;
    payload["action_id"] = request.action_id;
    return payload;
}

OrderedJson retry_payload(const ActionRequest& request, std::uint64_t attempt,
                          std::uint64_t retries) {
    OrderedJson payload = OrderedJson::object();
    payload["action_id"] = request.action_id;
    payload["attempt"] = attempt;
    payload["max_retries"] = retries;
    return payload;
}

OrderedJson complete_payload(const ActionRequest& request, const ActionResponse& response) {
    OrderedJson payload = OrderedJson::object();
    payload["action_id"] = request.action_id;
    payload["success"] = response.success;
    payload["error"] = response.error ? OrderedJson(*response.error) : OrderedJson(nullptr);
    return payload;
}

}  // namespace

ActionResponse unknown_category_fallback(const ActionRequest& request) {
    return unknown_category(request);
}

Clock::Duration retry_pause(std::uint64_t counter) {
    constexpr auto kStep = std::chrono::duration_cast<Clock::Duration>(
        std::chrono::milliseconds(500));
    constexpr auto kMaxCount = static_cast<std::uint64_t>(Clock::Duration::max().count());
    if (counter > kMaxCount / static_cast<std::uint64_t>(kStep.count())) {
        return Clock::Duration::max();
    }
    return kStep * static_cast<Clock::Duration::rep>(counter);
}

std::int32_t retries_column(std::uint64_t counter) {
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(counter > kMax ? kMax : counter);
}

Clock::SteadyTime saturating_deadline(Clock::SteadyTime now, Clock::Duration step) {
    if (step.count() <= 0) return now;
    if (step > Clock::SteadyTime::max() - now) return Clock::SteadyTime::max();
    return now + std::chrono::duration_cast<Clock::SteadyTime::duration>(step);
}

Clock::SteadyTime deadline_after_seconds(Clock::SteadyTime now, std::uint64_t seconds) {
    using Rep = Clock::Duration::rep;
    constexpr auto kMaxSeconds = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(Clock::Duration::max()).count());
    if (seconds > kMaxSeconds) return Clock::SteadyTime::max();
    return saturating_deadline(now, std::chrono::seconds(static_cast<Rep>(seconds)));
}

ActionResponse run_dispatch(const DispatchState& state, const ActionRequest& request,
                            shell::AppHandle& app, std::stop_token stop) {
    const std::string type_name(action_type_name(request.action_type));
    diag::out("ActionBus: Dispatching action = " + printed_form(request));
    dev_log::log_dev_event(app, kTab, "info",
                           "Dispatching request: category='" + request.category +
                               "', action_id='" + request.action_id + "'");
    record_turn(state, "Executing action: " + type_name + " - " + request.category + ":" +
                           request.action_id);
    emit_quietly(app, ipc::events::kActionStart, start_payload(request));

    const std::uint64_t retries = request.max_retries.value_or(0);
    const std::uint64_t limit = request.timeout_seconds.value_or(kDefaultTimeoutSeconds);
    const auto started = state.clock->steady_now();
    std::uint64_t counter = 0;
    ActionResponse final_response;
    while (true) {
        if (stop.stop_requested()) return cancelled();
        if (counter > 0) {
            diag::out("ActionBus: Retrying action " + request.action_id + " (attempt " +
                      std::to_string(counter) + "/" + std::to_string(retries) + ")");
            emit_quietly(app, ipc::events::kActionRetry, retry_payload(request, counter, retries));
        }
        auto attempt = run_attempt(state, request, app, limit, stop);
        // A stop during the attempt voids its answer, whatever the handler made of it: a
        // cancelled action is never recorded or announced as run.
        if (!attempt || stop.stop_requested()) return cancelled();
        final_response = std::move(*attempt);
        if (final_response.success) {
            dev_log::log_dev_event(
                app, kTab, "info",
                "Action execution succeeded: output='" + final_response.output + "'");
            break;
        }
        dev_log::log_dev_event(
            app, kTab, "error",
            "Action execution failed: " + final_response.error.value_or("Unknown error"));
        // Counting on from UINT64_MAX would wrap; the record keeps the saturated value.
        if (counter == retries) {
            if (counter < std::numeric_limits<std::uint64_t>::max()) ++counter;
            break;
        }
        ++counter;
        const auto pause_end = saturating_deadline(state.clock->steady_now(), retry_pause(counter));
        state.clock->wait_until(pause_end, [] { return false; }, stop);
        if (stop.stop_requested()) return cancelled();
    }

    const auto elapsed = state.clock->steady_now() - started;
    const auto duration_ms = static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    record_execution(state, request, final_response, duration_ms, counter);
    emit_quietly(app, ipc::events::kActionExecution, to_json(final_response));
    emit_quietly(app, ipc::events::kActionComplete, complete_payload(request, final_response));
    return final_response;
}

}  // namespace vh::action_bus
