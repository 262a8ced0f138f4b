#pragma once
// The process-wide registry of long-running jobs that the user can pause, resume, cancel and
// roll back by voice or text. Tasks are kept in registration order (a re-registered id keeps
// its place), so "the first active task" is the oldest one. Finished tasks stay listed until
// their id is registered again. Every operation holds the registry lock for its own duration
// only and takes no other lock of the program meanwhile; undo actions are handed out and run by
// the caller, and a replaced task is destroyed, outside the lock.
//
// Each task has a pause flag (a watch channel): true while paused through pause_task or
// pause_all_running, false after a resume and on every terminal status. A job waits on it in
// wait_if_paused with no lock held.
//
// Each task also has a stop source: the moment the task is set Cancelled, its stop is
// requested, which ends a command the job runs with the task's stop token.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "control/priority_manager.hpp"
#include "core/result.hpp"
#include "core/watch.hpp"

namespace vh::control {

// Waiting: registered, but waits for the user's approval before any of it runs (neither active
// nor finished).
enum class TaskStatus : std::uint8_t {
    Running,
    Paused,
    Queued,
    Waiting,
    Completed,
    Failed,
    Cancelled
};
inline constexpr std::size_t kTaskStatusCount = 7;

std::string_view task_status_name(TaskStatus status);  // "Running", "Paused", ...

// One undo step of a task; run at most once.
struct RollbackAction {
    std::string description;
    std::function<Result<void>()> action;
};

// A copy of a task handed to callers.
struct TaskSnapshot {
    std::string id;
    std::string description;
    std::string status;  // the status name
    std::string priority;
    std::uint64_t current_step = 0;
    std::uint64_t total_steps = 0;
    std::uint64_t elapsed_secs = 0;
    std::optional<std::uint64_t> estimated_remaining_secs;
    std::vector<std::string> affected_files;

    friend bool operator==(const TaskSnapshot&, const TaskSnapshot&) = default;
};

class TaskManager {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `now` measures elapsed time and estimates; empty: the steady clock.
    explicit TaskManager(Clock now = {});
    virtual ~TaskManager() = default;
    TaskManager(const TaskManager&) = delete;
    TaskManager& operator=(const TaskManager&) = delete;

    // Replaces a task of the same id: its undo actions are dropped unrun and its pause channel
    // closes, which ends every wait on it. Prints "TaskManager: Task '{}' registered
    // successfully with priority {}".
    void register_task(std::string_view id, std::string_view description, Priority priority,
                       std::uint64_t total_steps);
    // register_task, but only when no Running or Paused task has the id (tested and registered
    // under one lock): true when registered; false with nothing changed or printed.
    bool try_register_task(std::string_view id, std::string_view description, Priority priority,
                           std::uint64_t total_steps);
    // Any status from any status; unknown ids are ignored. A terminal status also writes false
    // to the pause flag (waking a paused job), and Cancelled requests the task's stop (after
    // the lock is released); the others change the status only.
    void update_status(std::string_view id, TaskStatus status);
    // Running to Paused, flag true; "Task not found" or "Task is not running (current state:
    // {})", with nothing changed or printed.
    Result<void> pause_task(std::string_view id);
    // Paused to Running, flag false; "Task not found" or "Task is not paused (current state:
    // {})", with nothing changed or printed.
    Result<void> resume_task(std::string_view id);
    // Every Running task to Paused, flag true, printing "TaskManager: Automatically paused task
    // '{}'" for each; other tasks are left alone.
    void pause_all_running();
    // Every Paused task to Running, flag false, printing "TaskManager: Automatically resumed
    // task '{}'" for each.
    void resume_all_paused();
    // Stores the progress; between the first and the last step also the remaining-time
    // estimate (total - current) * elapsed / current, in whole seconds.
    // Virtual so tests can act at the moment a job reports its progress.
    virtual void update_progress(std::string_view id, std::uint64_t current, std::uint64_t total);
    bool is_cancelled(std::string_view id) const;
    bool is_paused(std::string_view id) const;
    std::optional<TaskStatus> get_task_status(std::string_view id) const;
    // A new reader of the task's pause flag; none for an unknown id.
    std::optional<WatchReceiver<bool>> get_pause_rx(std::string_view id) const;
    // Blocks the calling thread while the task's pause flag is true: returns once it reads
    // false (a resume or a terminal status) or the channel closes (the task was replaced). An
    // unknown id returns at once. No lock is held while it waits.
    void wait_if_paused(std::string_view id) const;

    // The token of the task's stop source (requested once the task is Cancelled); a token
    // that can never be stopped for an unknown id.
    std::stop_token get_stop_token(std::string_view id) const;

    // The first Running or Paused task.
    std::optional<std::string> get_active_task_id() const;
    // Every Running or Paused task, in registration order.
    std::vector<std::string> get_active_task_ids() const;
    // Whether the task is Running or Paused.
    bool is_active(std::string_view id) const;
    // The most recently registered task that still holds undo actions, active or not.
    std::optional<std::string> latest_task_with_rollback() const;
    // Virtual so tests can script what callers see of the registry.
    virtual std::vector<TaskSnapshot> get_task_snapshots() const;
    // The snapshot of one task; none for an unknown id.
    std::optional<TaskSnapshot> get_task_snapshot(std::string_view id) const;
    // One line per active task, "I am {running|paused} working on: '{}'" plus
    // " (step {} of {})" when the step count is known; the idle sentence when there is none.
    std::string get_running_task_summary() const;

    // Records a path the task touched, once (later repeats are ignored); unknown ids are
    // ignored.
    void register_affected_file(std::string_view id, std::string_view path);

    // Prints "TaskManager: Registered rollback action for task '{}': {}"; an unknown id drops
    // the action unrun and prints nothing.
    void register_rollback_action(std::string_view id, std::string_view description,
                                  std::function<Result<void>()> action);
    // The task's undo actions, oldest first, leaving its list empty.
    std::vector<RollbackAction> take_rollback_actions(std::string_view id);

    // Records finished work of the task that no undo action reverses (a plan step that ran a
    // command), so a stop can say what stays done; unknown ids are ignored.
    void register_lasting_change(std::string_view id, std::string_view description);
    // The task's lasting changes, oldest first, leaving its list empty.
    std::vector<std::string> take_lasting_changes(std::string_view id);

private:
    struct Task {
        std::string id;
        std::string description;
        TaskStatus status = TaskStatus::Running;
        Priority priority = Priority::P2;
        std::chrono::steady_clock::time_point started_at;
        std::uint64_t current_step = 0;
        std::uint64_t total_steps = 0;
        std::optional<std::uint64_t> estimated_remaining_secs;
        std::vector<std::string> affected_files;
        // The same paths, for the repeat test.
        std::unordered_set<std::string> affected_set;
        std::vector<RollbackAction> rollback_actions;
        std::vector<std::string> lasting_changes;
        // Registration order: higher is newer, a re-registration included.
        std::uint64_t serial = 0;
        std::stop_source stop;
        WatchSender<bool> pause_tx;
        WatchReceiver<bool> pause_rx;
    };

    // Registers (replacing an inactive task of the id, or any when `replace_active`); false
    // when an active task of the id stays.
    bool install(std::string_view id, std::string_view description, Priority priority,
                 std::uint64_t total_steps, bool replace_active);
    // Moves a task in `from` to `to` and writes `flag`: "Task not found", or "Task is not
    // {from_word} (current state: ...)"; on success prints "TaskManager: Task '{id}'
    // {done_word}.".
    Result<void> move_status(std::string_view id, TaskStatus from, TaskStatus to, bool flag,
                             std::string_view from_word, std::string_view done_word);
    // Every task in `from` to `to`, writing `flag`, printing "<line_start>'{id}'" for each.
    void move_all(TaskStatus from, TaskStatus to, bool flag, std::string_view line_start);
    Task* find(std::string_view id);
    const Task* find(std::string_view id) const;

    Clock now_;
    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
    std::uint64_t next_serial_ = 0;
};

inline constexpr std::string_view kIdleSummary = "I am currently idle and ready to assist.";

// The process-wide registry, made on first use and never destroyed.
TaskManager& TASK_MANAGER();

}  // namespace vh::control
