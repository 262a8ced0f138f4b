#include "command_arbitrator.hpp"

#include <array>
#include <memory>
#include <utility>


#include "action_bus/action_bus.hpp"
#include "app_state.hpp"
#include "core/never_destroyed.hpp"
#include "dev_log.hpp"
#include "diag/diag.hpp"
#include "rt/catch_all.hpp"
#include "text/debug_quote.hpp"
#include "text/unicode.hpp"

namespace vh {

using action_bus::ActionRequest;
using action_bus::ActionResponse;
using action_bus::ActionType;

namespace {

constexpr std::string_view kLinePrefix = "CommandArbitrator: ";

void say(const std::string& line) { diag::out(std::string(kLinePrefix) + line); }

bool is_one_of(std::string_view id, std::initializer_list<std::string_view> ids) {
    for (std::string_view candidate : ids) {
        if (id == candidate) return true;
    }
    return false;
}

std::optional<std::string> application_name(const ActionRequest& request) {
    if (request.args.empty()) return std::nullopt;
    for (const char* name : {"app_name", "app"}) {
        if (auto found = request.args.find(name); found != request.args.end()) {
            return text::to_lower(found->second);
        }
    }
    return std::nullopt;
}

// Every browser-like name, and a request that names no application, share "app:browser".
std::string application_key(const std::optional<std::string>& name) {
    const std::string app = name.value_or("browser");
    for (const char* browser : {"chrome", "browser", "edge", "firefox"}) {
        if (app.find(browser) != std::string::npos) return "app:browser";
    }
    return "app:" + app;
}

ActionResponse cancelled_response(const ActionRequest& request) {
    return ActionResponse::failed("Action '" + request.action_id +
                                  "' was cancelled because a newer instruction was received.");
}

}  // namespace

std::string_view command_priority_name(CommandPriority priority) {
    switch (priority) {
        case CommandPriority::Low:
            return "Low";
        case CommandPriority::Medium:
            return "Medium";
        case CommandPriority::High:
            return "High";
        case CommandPriority::Critical:
            return "Critical";
    }
    return "Low";
}

struct CommandArbitrator::Registration {
    std::optional<ActionResponse> failure;  // a poisoned map
    bool waiting = false;
    StartReceiver start;
};

CommandArbitrator::CommandArbitrator(ArbitratorOptions options) : options_(std::move(options)) {}

CommandPriority CommandArbitrator::get_priority(const ActionRequest& request) {
    const std::string_view id = request.action_id;
    if (is_one_of(id, {"stop_speech", "lock_system", "sleep_system", "resume_speech"})) {
        return CommandPriority::Critical;
    }
    if (is_one_of(id, {"launch_app", "close_app"})) return CommandPriority::High;
    if (is_one_of(id, {"volume_up", "volume_down", "mute_volume"})) return CommandPriority::Medium;
    if (request.action_type == ActionType::BrowserControl ||
        request.action_type == ActionType::PlannerExecution) {
        return CommandPriority::Medium;
    }
    return CommandPriority::Low;
}

std::optional<std::string> CommandArbitrator::get_conflict_key(const ActionRequest& request) {
    const std::optional<std::string> app = application_name(request);
    if (request.action_type == ActionType::BrowserControl) return application_key(app);
    const std::string_view id = request.action_id;
    if (is_one_of(id, {"close_app", "focus_app", "launch_app", "minimize_app", "maximize_app"})) {
        return application_key(app);
    }
    if (is_one_of(id, {"volume_up", "volume_down", "mute_volume"})) return "device:volume";
    if (is_one_of(id, {"lock_system", "sleep_system"})) return "system:power";
    if (request.action_type == ActionType::PlannerExecution) return "planner:exec";
    return std::nullopt;
}

std::optional<ActionRequest> CommandArbitrator::try_merge(const ActionRequest& active,
                                                          const ActionRequest& incoming) {
    if (active.action_id == incoming.action_id &&
        is_one_of(incoming.action_id, {"volume_up", "volume_down"})) {
        return incoming;
    }
    return std::nullopt;
}

ActionResponse CommandArbitrator::arbitrate_and_execute(ActionRequest request,
                                                        app_state::AppState& state,
                                                        shell::AppHandle app) {
    if (const auto key = get_conflict_key(request)) {
        bool conflict = false;
        if (auto active = active_.lock()) conflict = (*active)->contains(*key);
        if (conflict) {
            say("Conflict detected on key '" + *key + "' for incoming command '" +
                request.action_id + "'");
            dev_log::log_dev_event(app, "Arbitrator", "warn",
                                   "Preempting/Queueing action '" + request.action_id +
                                       "' due to conflict key '" + *key + "'");
        }
    }
    std::shared_ptr<action_bus::ActionBus> bus = state.action_bus;
    const CommandExecutor dispatch = [bus, app](ActionRequest req, std::stop_token stop) {
        return bus->dispatch(std::move(req), app, std::move(stop));
    };
    return arbitrate_and_execute_with(std::move(request), dispatch);
}

ActionResponse CommandArbitrator::arbitrate_and_execute_with(ActionRequest request,
                                                             const CommandExecutor& executor) {
    const std::optional<std::string> key = get_conflict_key(request);
    const CommandPriority priority = get_priority(request);
    auto [cancel_sender, cancel] = make_one_shot<std::monostate>();
    const std::uint64_t token = next_token_.fetch_add(1);

    if (!key) return run(request, executor, cancel);

    Registration registration = register_command(*key, request, priority, cancel_sender, token);
    if (registration.failure) return *registration.failure;
    if (registration.waiting) {
        if (auto ended = wait_for_turn(*key, token, registration.start, cancel)) return *ended;
    }
    ActionResponse result = run(request, executor, cancel);
    release(*key, request, token);
    return result;
}

CommandArbitrator::Registration CommandArbitrator::register_command(
    const std::string& key, const ActionRequest& request, CommandPriority priority,
    CancelSender& cancel_sender, std::uint64_t token) {
    Registration registration;
    auto active = active_.lock();
    if (!active) {
        registration.failure = ActionResponse::failed(active.error());
        return registration;
    }
    auto queues = queues_.lock();
    if (!queues) {
        registration.failure = ActionResponse::failed(queues.error());
        return registration;
    }

    auto held = (*active)->find(key);
    if (held != (*active)->end()) {
        const ActiveCommandEntry& entry = held->second;
        if (try_merge(entry.request, request)) {
            say("Merged incoming command '" + request.action_id + "' with active '" +
                entry.request.action_id + "'");
        }
        if (priority < entry.priority) {
            say("Queueing command '" + request.action_id + "' (priority " +
                std::string(command_priority_name(priority)) + ") behind active command");
            auto [start_sender, start] = make_one_shot<CancelReceiver>();
            (**queues)[key].push_back({request, priority, std::move(start_sender), token});
            registration.waiting = true;
            registration.start = std::move(start);
            return registration;
        }
        ActiveCommandEntry old = std::move(held->second);
        (*active)->erase(held);
        say("Preempting running command '" + text::debug_quote(old.request.action_id) +
            "' (priority " + std::string(command_priority_name(old.priority)) +
            ") with newer command '" + text::debug_quote(request.action_id) + "' (priority " +
            std::string(command_priority_name(priority)) + ")");
        old.cancel_sender.send({});
    }
    // Dropping the waiters closes their start channels: they end as cancelled.
    if (auto queue = (*queues)->find(key); queue != (*queues)->end()) queue->second.clear();
    (**active)[key] = {request, priority, std::move(cancel_sender), token};
    return registration;
}

std::optional<ActionResponse> CommandArbitrator::wait_for_turn(const std::string& key,
                                                               std::uint64_t token,
                                                               StartReceiver& start,
                                                               CancelReceiver& cancel) {
    OneShotWait outcome =
        start.wait_until(std::chrono::steady_clock::now() + options_.queue_wait);
    if (outcome == OneShotWait::TimedOut) {
        // The timer fired: leave the queue if still in it. Otherwise a release promoted this
        // command or a pre-emption dropped it meanwhile, and that outcome stands.
        auto active = active_.lock();
        if (!active) return ActionResponse::failed(active.error());
        auto queues = queues_.lock();
        if (!queues) return ActionResponse::failed(queues.error());
        if (auto queue = (*queues)->find(key); queue != (*queues)->end()) {
            auto& waiters = queue->second;
            for (auto waiter = waiters.begin(); waiter != waiters.end(); ++waiter) {
                if (waiter->token == token) {
                    waiters.erase(waiter);
                    return ActionResponse::failed(std::string(kQueuedTimedOutText));
                }
            }
        }
        outcome = start.wait_until(std::chrono::steady_clock::now());
    }
    if (outcome == OneShotWait::Value) {
        if (auto delivered = start.take()) {
            cancel = std::move(*delivered);
            return std::nullopt;
        }
    }
    return ActionResponse::failed(std::string(kQueuedCancelledText));
}

ActionResponse CommandArbitrator::run(const ActionRequest& request,
                                      const CommandExecutor& executor, CancelReceiver& cancel) {
    rt::Runtime& runtime = options_.runtime != nullptr ? *options_.runtime : rt::runtime();
    if (runtime.stopped()) return ActionResponse::failed(std::string(kRuntimeStoppedText));

    // The response slot is written under the cancel signal's lock, so one condition variable
    // wakes this command for either event. An abandoned executor writes into it for no one.
    auto response = std::make_shared<std::optional<ActionResponse>>();
    const OneShotWaker waker = cancel.waker();
    std::stop_source stop;
    runtime.post_blocking([executor, request, token = stop.get_token(), response,
                           waker]() mutable {
        auto job = [&] { return executor(std::move(request), token); };
        auto outcome = rt::run_catching(job);
        ActionResponse answer =
            outcome ? std::move(*outcome) : ActionResponse::failed(outcome.error());
        waker.with_lock([&] { *response = std::move(answer); });
    });

    if (cancel.wait_until(std::nullopt, [&] { return response->has_value(); }) ==
        OneShotWait::Woken) {
        ActionResponse answer;
        waker.with_lock([&] { answer = std::move(**response); });
        return answer;
    }
    say("Action '" + request.action_id + "' was cancelled/preempted.");
    stop.request_stop();
    return cancelled_response(request);
}

void CommandArbitrator::release(const std::string& key, const ActionRequest& request,
                                std::uint64_t token) {
    if (options_.before_release) options_.before_release(request);
    auto active = active_.lock();
    if (!active) return;
    auto queues = queues_.lock();
    if (!queues) return;

    auto held = (*active)->find(key);
    if (held == (*active)->end() || held->second.token != token) return;
    (*active)->erase(held);

    auto queue = (*queues)->find(key);
    if (queue == (*queues)->end()) return;
    auto& waiters = queue->second;
    while (!waiters.empty()) {
        QueuedCommand next = std::move(waiters.front());
        waiters.pop_front();
        auto [cancel_sender, cancel] = make_one_shot<std::monostate>();
        // A waiter that is no longer there cannot take the key; the next one may.
        if (next.start_sender.send(std::move(cancel))) {
            (**active)[key] = {std::move(next.request), next.priority, std::move(cancel_sender),
                               next.token};
            return;
        }
    }
}

void CommandArbitrator::clear_all() {
    auto active = active_.lock();
    if (!active) return;
    auto queues = queues_.lock();
    if (!queues) return;
    for (auto& [key, entry] : **active) entry.cancel_sender.send({});
    (*active)->clear();
    (*queues)->clear();
    say("Cleared all active and queued commands.");
}

std::size_t CommandArbitrator::active_count() {
    auto active = active_.lock();
    return active ? (*active)->size() : 0;
}

std::size_t CommandArbitrator::waiting_count() {
    auto queues = queues_.lock();
    if (!queues) return 0;
    std::size_t waiting = 0;
    for (const auto& [key, waiters] : **queues) waiting += waiters.size();
    return waiting;
}

CommandArbitrator& ARBITRATOR() {
    struct ArbitratorTag {};
    return never_destroyed<CommandArbitrator, ArbitratorTag>();
}

}  // namespace vh
