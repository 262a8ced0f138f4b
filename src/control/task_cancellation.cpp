#include "control/task_cancellation.hpp"

#include <string>
#include <vector>

#include "diag/diag.hpp"
#include "text/debug_quote.hpp"
#include "text/utf8.hpp"

namespace vh::control {
namespace {

// Whether anything is at the path; a link counts itself, dangling or not.
bool exists_here(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    return !error && std::filesystem::exists(status);
}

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

    tasks.register_affected_file(id, text::utf8_lossy(from.native()));
    tasks.register_affected_file(id, text::utf8_lossy(to.native()));
    const std::string description =
        "Restore renamed file from " + quoted(to) + " back to " + quoted(from);
    tasks.register_rollback_action(id, description, [files, from, to]() -> Result<void> {
        if (!exists_here(to)) return ok();
        if (auto back = files->rename_no_replace(to, from); !back) return back;
        diag::out("Rollback: Successfully moved " + quoted(to) + " back to " + quoted(from));
        return ok();
    });
    return ok();
}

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
