#pragma once
// Undoing a task's work: its undo actions run newest first on the caller's thread. The
// registry is passed in so callers with their own registry (tests) use the same code.

#include <string_view>

#include "control/task_manager.hpp"
#include "core/result.hpp"

namespace vh::control {

// Prints "TaskCancellation: Rolling back task '{}'...", then runs the task's undo actions newest
// first, each announced; every failing one is reported on the error stream and the rest still
// run. Fails with "Rollback encountered failures: [..]" listing "description: error" per
// failure. The task's status is left as it is.
Result<void> rollback_task(TaskManager& tasks, std::string_view id);

// Sets the task Cancelled, then rolls it back.
Result<void> cancel_and_rollback_task(TaskManager& tasks, std::string_view id);

}  // namespace vh::control
