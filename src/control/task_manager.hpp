#pragma once
// The process-wide registry of long-running jobs that the user can pause, resume, cancel and
// roll back by voice or text. Tasks are kept in registration order (a re-registered id keeps
// its place), so "the first active task" is the oldest one. Finished tasks stay listed until
// their id is registered again. Every operation holds the registry lock for its own duration
// only; undo actions are handed out and run by the caller, outside the lock.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace vh::control {

enum class TaskStatus : std::uint8_t { Running, Paused, Queued, Completed, Failed, Cancelled };
enum class Priority : std::uint8_t { P0, P1, P2, P3, P4 };

std::string_view task_status_name(TaskStatus status);  // "Running", "Paused", ...
std::string_view priority_name(Priority priority);     // "P0" ... "P4"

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
};

class TaskManager {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `now` measures elapsed time and estimates; empty: the steady clock.
    explicit TaskManager(Clock now = {});
    virtual ~TaskManager() = default;
    TaskManager(const TaskManager&) = delete;
    TaskManager& operator=(const TaskManager&) = delete;

    // Replaces a task of the same id (its undo actions are dropped unrun). Prints
    // "TaskManager: Task '{}' registered successfully with priority {}".
    void register_task(std::string_view id, std::string_view description, Priority priority,
                       std::uint64_t total_steps);
    // Any status from any status; unknown ids are ignored.
    void update_status(std::string_view id, TaskStatus status);
    // Running to Paused; "Task not found" or "Task is not running (current state: {})".
    Result<void> pause_task(std::string_view id);
    // Paused to Running; "Task not found" or "Task is not paused (current state: {})".
    Result<void> resume_task(std::string_view id);
    // Stores the progress; between the first and the last step also the remaining-time
    // estimate (total - current) * elapsed / current, in whole seconds.
    void update_progress(std::string_view id, std::uint64_t current, std::uint64_t total);
    bool is_cancelled(std::string_view id) const;

    // The first Running or Paused task.
    std::optional<std::string> get_active_task_id() const;
    // Virtual so tests can script what callers see of the registry.
    virtual std::vector<TaskSnapshot> get_task_snapshots() const;
    // One line per active task, "I am {running|paused} working on: '{}'" plus
    // " (step {} of {})" when the step count is known; the idle sentence when there is none.
    std::string get_running_task_summary() const;

    // Prints "TaskManager: Registered rollback action for task '{}': {}"; an unknown id drops
    // the action unrun and prints nothing.
    void register_rollback_action(std::string_view id, std::string_view description,
                                  std::function<Result<void>()> action);
    // The task's undo actions, oldest first, leaving its list empty.
    std::vector<RollbackAction> take_rollback_actions(std::string_view id);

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
        std::vector<RollbackAction> rollback_actions;
    };

    // Moves a task in `from` to `to`: "Task not found", or "Task is not {from_word} (current
    // state: ...)"; on success prints "TaskManager: Task '{id}' {done_word}.".
    Result<void> move_status(std::string_view id, TaskStatus from, TaskStatus to,
                             std::string_view from_word, std::string_view done_word);
    Task* find(std::string_view id);
    const Task* find(std::string_view id) const;

    Clock now_;
    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
};

inline constexpr std::string_view kIdleSummary = "I am currently idle and ready to assist.";

// The process-wide registry, made on first use and never destroyed.
TaskManager& TASK_MANAGER();

}  // namespace vh::control
