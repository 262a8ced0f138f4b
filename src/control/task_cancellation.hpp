#pragma once
// How jobs cooperate with the registry, and undoing their work. A job passes a pause point at
// each checkpoint and moves files with safe_rename, which registers an undo per move; undo
// actions run newest first on the caller's thread. The registry is passed in first so callers
// with their own registry (tests) use the same code. pause_point and safe_rename block the
// calling thread while the task is paused, so a job that calls them runs on a thread of its
// own, never on a pool worker.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "control/task_files.hpp"
#include "control/task_manager.hpp"
#include "core/result.hpp"
#include "platform/file_moves.hpp"

namespace vh::control {

inline constexpr std::string_view kTaskCancelledText = "Task was cancelled";

// Fails with "Task was cancelled" when the task is cancelled, before or after waiting while it
// is paused. An unknown id passes at once.
Result<void> pause_point(TaskManager& tasks, std::string_view id);

// Passes a pause point (its error unchanged), then renames `from` to `to` without replacing
// anything: "Source path does not exist: {:?}" when `from` cannot be looked at (a link is
// looked at itself, never followed), else the rename's own error, and nothing is recorded.
// On success register_move_undo records the move.
Result<void> safe_rename(TaskManager& tasks, const std::shared_ptr<platform::FileMoves>& files,
                         std::string_view id, const std::filesystem::path& from,
                         const std::filesystem::path& to);

// Records a move the task made: both paths become affected files of the task (source first)
// and an undo action "Restore renamed file from {:?} back to {:?}" is registered. The undo
// succeeds silently when the moved file is gone, renames it back without replacing anything
// (with the copy fallback, copies it back where the rename fails; task_files.hpp),
// and prints "Rollback: Successfully moved {:?} back to {:?}"; a failing undo leaves the file
// where it was moved and says so: "{to:?} stays where it is ({from:?} is taken)" when the old
// place is taken again, else "{to:?} stays where it is: <the rename's error>".
void register_move_undo(TaskManager& tasks, const std::shared_ptr<platform::FileMoves>& files,
                        std::string_view id, const std::filesystem::path& from,
                        const std::filesystem::path& to,
                        CopyFallback fallback = CopyFallback::No);

struct RollbackFailure {
    std::string description;  // the undo action's
    std::string error;        // what it left undone (a file left where it is, say)
};

// What undoing a task did: how many undo actions succeeded, each that failed, and the task's
// finished work that no undo reverses.
struct RollbackReport {
    std::size_t undone = 0;
    std::vector<RollbackFailure> failures;
    std::vector<std::string> lasting_changes;

    bool complete() const { return failures.empty() && lasting_changes.empty(); }
};

// Prints "TaskCancellation: Rolling back task '{}'...", then runs the task's undo actions newest
// first, each announced; every failing one is reported on the error stream and the rest still
// run. Takes the task's lasting changes into the report too. The task's status is left as it
// is.
RollbackReport rollback_task_report(TaskManager& tasks, std::string_view id);

// rollback_task_report as a result: fails with "Rollback encountered failures: [..]" listing
// "description: error" per failure.
Result<void> rollback_task(TaskManager& tasks, std::string_view id);

// One stopped task: how replies name it (stop_wording.hpp) and what undoing it did.
struct StoppedTask {
    std::string label;
    RollbackReport rollback;
};

// Cancels and rolls back every Running or Paused task, in registration order.
std::vector<StoppedTask> cancel_active_tasks(TaskManager& tasks);

// Sets the task Cancelled (which stops a command it runs), then rolls it back.
RollbackReport cancel_and_rollback_report(TaskManager& tasks, std::string_view id);
Result<void> cancel_and_rollback_task(TaskManager& tasks, std::string_view id);

}  // namespace vh::control
