#pragma once
// The command arbitrator keeps desktop actions that act on the same thing (one application, the
// audio device, the power state, the planner) from running at the same time. Each request maps
// to a conflict key; at most one command is active per key. A newcomer of equal or higher
// priority pre-empts the active one (which is cancelled, and the key's waiters dropped); one of
// lower priority waits its turn for a bounded time. Keyless requests run at once and are never
// queued or cancelled here. Decisions are console lines starting "CommandArbitrator: ".
//
// Every registration, active or queued, carries a token, so a finishing command releases the
// key only while it still holds it, and a waiter whose time ran out leaves the queue.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>

#include "action_bus/action_types.hpp"
#include "core/guarded.hpp"
#include "core/one_shot.hpp"
#include "rt/runtime.hpp"
#include "shell/app_handle.hpp"

namespace vh {

namespace app_state {
struct AppState;
}

enum class CommandPriority { Low = 0, Medium = 1, High = 2, Critical = 3 };

std::string_view command_priority_name(CommandPriority priority);

using CancelSender = OneShotSender<std::monostate>;
using CancelReceiver = OneShotReceiver<std::monostate>;
using StartSender = OneShotSender<CancelReceiver>;
using StartReceiver = OneShotReceiver<CancelReceiver>;

// The command that holds a key.
struct ActiveCommandEntry {
    action_bus::ActionRequest request;
    CommandPriority priority = CommandPriority::Low;
    CancelSender cancel_sender;
    std::uint64_t token = 0;
};

// A command waiting for a key.
struct QueuedCommand {
    action_bus::ActionRequest request;
    CommandPriority priority = CommandPriority::Low;
    StartSender start_sender;
    std::uint64_t token = 0;
};

// Runs one request; the token is stopped when the command is pre-empted or cleared.
using CommandExecutor =
    std::function<action_bus::ActionResponse(action_bus::ActionRequest, std::stop_token)>;

struct ArbitratorOptions {
    // How long a queued command waits for its turn.
    std::chrono::milliseconds queue_wait = std::chrono::seconds(30);
    // Where executors run; null: the process-wide run time's blocking pool.
    rt::Runtime* runtime = nullptr;
    // Called with the request before a keyed command releases its key (tests hold it there).
    std::function<void(const action_bus::ActionRequest&)> before_release;
};

inline constexpr std::string_view kQueuedCancelledText =
    "Queued command was cancelled before execution";
inline constexpr std::string_view kQueuedTimedOutText =
    "Queued command timed out waiting for execution";
inline constexpr std::string_view kRuntimeStoppedText =
    "The command could not run: the run time has stopped";

class CommandArbitrator {
public:
    explicit CommandArbitrator(ArbitratorOptions options = {});

    static CommandPriority get_priority(const action_bus::ActionRequest& request);
    static std::optional<std::string> get_conflict_key(const action_bus::ActionRequest& request);
    // A copy of the incoming request when both are the same volume step; otherwise none.
    static std::optional<action_bus::ActionRequest> try_merge(
        const action_bus::ActionRequest& active, const action_bus::ActionRequest& incoming);

    // Announces a conflict (console and the developer console's "Arbitrator" tab), then
    // arbitrates a dispatch of the request on the state's action bus. Blocks; never fails.
    action_bus::ActionResponse arbitrate_and_execute(action_bus::ActionRequest request,
                                                     app_state::AppState& state,
                                                     shell::AppHandle app);

    // The arbitration around any executor. Blocks until the command has run, was cancelled,
    // or gave up waiting; every outcome is a response.
    action_bus::ActionResponse arbitrate_and_execute_with(action_bus::ActionRequest request,
                                                          const CommandExecutor& executor);

    // Cancels every active command and drops every waiting one.
    void clear_all();

    // For tests: the keys held now and the commands waiting; 0 with a poisoned map.
    std::size_t active_count();
    std::size_t waiting_count();
    void poison_for_test() { active_.poison_for_test(); }

private:
    struct Registration;

    Registration register_command(const std::string& key, const action_bus::ActionRequest& request,
                                  CommandPriority priority, CancelSender& cancel_sender,
                                  std::uint64_t token);
    std::optional<action_bus::ActionResponse> wait_for_turn(const std::string& key,
                                                            std::uint64_t token,
                                                            StartReceiver& start,
                                                            CancelReceiver& cancel);
    action_bus::ActionResponse run(const action_bus::ActionRequest& request,
                                   const CommandExecutor& executor, CancelReceiver& cancel);
    void release(const std::string& key, const action_bus::ActionRequest& request,
                 std::uint64_t token);

    ArbitratorOptions options_;
    Guarded<std::map<std::string, ActiveCommandEntry>> active_;
    Guarded<std::map<std::string, std::deque<QueuedCommand>>> queues_;
    std::atomic<std::uint64_t> next_token_{1};
};

// The process-wide arbitrator, made on first use and never destroyed.
CommandArbitrator& ARBITRATOR();

}  // namespace vh
