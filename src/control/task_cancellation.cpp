#include "control/task_cancellation.hpp"

#include <string>
#include <vector>

#include "diag/diag.hpp"
#include "text/debug_quote.hpp"

namespace vh::control {

Result<void> rollback_task(TaskManager& tasks, std::string_view id) {
    diag::out("TaskCancellation: Rolling back task '" + std::string(id) + "'...");
    std::vector<RollbackAction> actions = tasks.take_rollback_actions(id);
    std::vector<std::string> failures;
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        diag::out("TaskCancellation: Running rollback: " + it->description);
        Result<void> undone = it->action ? it->action() : ok();
        if (!undone) {
            diag::err("TaskCancellation: Rollback step failed: " + undone.error());
            failures.push_back(it->description + ": " + undone.error());
        }
    }
    if (failures.empty()) return ok();
    return err("Rollback encountered failures: " + text::debug_quote_list(failures));
}

Result<void> cancel_and_rollback_task(TaskManager& tasks, std::string_view id) {
    tasks.update_status(id, TaskStatus::Cancelled);
    return rollback_task(tasks, id);
}

}  // namespace vh::control
