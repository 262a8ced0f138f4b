#pragma once
// How jobs cooperate with the registry, and undoing their work. A job passes a pause point at
// each checkpoint and moves files with safe_rename, which registers an undo per move; undo
// actions run newest first on the caller's thread. The registry is passed in first so callers
// with their own registry (tests) use the same code. pause_point and safe_rename block the
// calling thread while the task is paused, so a job that calls them runs on a thread of its
// own, never on a pool worker.

#include <filesystem>
#include <memory>
#include <string_view>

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
// On success both paths become affected files of the task (source first) and an undo action
// "Restore renamed file from {:?} back to {:?}" is registered. The undo succeeds silently when
// the moved file is gone, renames it back without replacing anything, and prints "Rollback:
// Successfully moved {:?} back to {:?}"; a failing undo leaves the file where it was moved.
Result<void> safe_rename(TaskManager& tasks, const std::shared_ptr<platform::FileMoves>& files,
                         std::string_view id, const std::filesystem::path& from,
                         const std::filesystem::path& to);

// Prints "TaskCancellation: Rolling back task '{}'...", then runs the task's undo actions newest
// first, each announced; every failing one is reported on the error stream and the rest still
// run. Fails with "Rollback encountered failures: [..]" listing "description: error" per
// failure. The task's status is left as it is.
Result<void> rollback_task(TaskManager& tasks, std::string_view id);

// Sets the task Cancelled, then rolls it back.
Result<void> cancel_and_rollback_task(TaskManager& tasks, std::string_view id);

}  // namespace vh::control
