#include "control/task_cancellation.hpp"

#include <string>
#include <vector>

#include "control/stop_wording.hpp"
#include "control/task_files.hpp"
#include "diag/diag.hpp"
#include "text/debug_quote.hpp"
#include "text/utf8.hpp"

namespace vh::control {
namespace {

std::string quoted(const std::filesystem::path& path) {
    return text::debug_quote(text::utf8_lossy(path.native()));
}

}  // namespace

Result<void> pause_point(TaskManager& tasks, std::string_view id) {
    if (tasks.is_cancelled(id)) return err(std::string(kTaskCancelledText));
    tasks.wait_if_paused(id);
    if (tasks.is_cancelled(id)) return err(std::string(kTaskCancelledText));
    return ok();
}

Result<void> safe_rename(TaskManager& tasks, const std::shared_ptr<platform::FileMoves>& files,
                         std::string_view id, const std::filesystem::path& from,
                         const std::filesystem::path& to) {
    if (auto passed = pause_point(tasks, id); !passed) return passed;
    if (!exists_here(from)) return err("Source path does not exist: " + quoted(from));
    if (auto moved = files->rename_no_replace(from, to); !moved) return moved;

    register_move_undo(tasks, files, id, from, to);
    return ok();
}

void register_move_undo(TaskManager& tasks, const std::shared_ptr<platform::FileMoves>& files,
                        std::string_view id, const std::filesystem::path& from,
                        const std::filesystem::path& to, CopyFallback fallback) {
    tasks.register_affected_file(id, text::utf8_lossy(from.native()));
    tasks.register_affected_file(id, text::utf8_lossy(to.native()));
    const std::string description =
        "Restore renamed file from " + quoted(to) + " back to " + quoted(from);
    tasks.register_rollback_action(id, description, [files, from, to, fallback]() -> Result<void> {
        if (!exists_here(to)) return ok();
        if (auto back = move_without_replacing(*files, to, from, fallback); !back) {
            if (exists_here(from)) {
                return err(quoted(to) + " stays where it is (" + quoted(from) + " is taken)");
            }
            return err(quoted(to) + " stays where it is: " + back.error());
        }
        diag::out("Rollback: Successfully moved " + quoted(to) + " back to " + quoted(from));
        return ok();
    });
}

RollbackReport rollback_task_report(TaskManager& tasks, std::string_view id) {
    diag::out("TaskCancellation: Rolling back task '" + std::string(id) + "'...");
    std::vector<RollbackAction> actions = tasks.take_rollback_actions(id);
    RollbackReport report;
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        diag::out("TaskCancellation: Running rollback: " + it->description);
        Result<void> undone = it->action ? it->action() : ok();
        if (undone) {
            ++report.undone;
        } else {
            diag::err("TaskCancellation: Rollback step failed: " + undone.error());
            report.failures.push_back({it->description, undone.error()});
        }
    }
    report.lasting_changes = tasks.take_lasting_changes(id);
    return report;
}

Result<void> rollback_task(TaskManager& tasks, std::string_view id) {
    const RollbackReport report = rollback_task_report(tasks, id);
    if (report.failures.empty()) return ok();
    std::vector<std::string> lines;
    for (const RollbackFailure& failure : report.failures) {
        lines.push_back(failure.description + ": " + failure.error);
    }
    return err("Rollback encountered failures: " + text::debug_quote_list(lines));
}

RollbackReport cancel_and_rollback_report(TaskManager& tasks, std::string_view id) {
    tasks.update_status(id, TaskStatus::Cancelled);
    return rollback_task_report(tasks, id);
}

std::vector<StoppedTask> cancel_active_tasks(TaskManager& tasks) {
    std::vector<StoppedTask> stopped;
    for (const std::string& id : tasks.get_active_task_ids()) {
        diag::out("TaskCancellation: Cancelling and rolling back active task '" + id + "'");
        stopped.push_back({task_label(tasks, id), cancel_and_rollback_report(tasks, id)});
    }
    return stopped;
}

Result<void> cancel_and_rollback_task(TaskManager& tasks, std::string_view id) {
    tasks.update_status(id, TaskStatus::Cancelled);
    return rollback_task(tasks, id);
}

}  // namespace vh::control
