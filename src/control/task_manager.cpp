#include "control/task_manager.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "core/never_destroyed.hpp"
#include "diag/diag.hpp"

namespace vh::control {
namespace {

constexpr std::array<std::string_view, kTaskStatusCount> kStatusNames = {
    "Running", "Paused", "Queued", "Waiting", "Completed", "Failed", "Cancelled"};

bool is_active_status(TaskStatus status) {
    return status == TaskStatus::Running || status == TaskStatus::Paused;
}

bool is_finished(TaskStatus status) { return status > TaskStatus::Waiting; }

std::uint64_t whole_seconds(std::chrono::steady_clock::duration elapsed) {
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    return secs < 0 ? 0 : static_cast<std::uint64_t>(secs);
}

}  // namespace

std::string_view task_status_name(TaskStatus status) {
    return kStatusNames[static_cast<std::size_t>(status)];
}

TaskManager::TaskManager(Clock now) : now_(std::move(now)) {
    if (!now_) now_ = [] { return std::chrono::steady_clock::now(); };
}

TaskManager::Task* TaskManager::find(std::string_view id) {
    for (Task& task : tasks_) {
        if (task.id == id) return &task;
    }
    return nullptr;
}

const TaskManager::Task* TaskManager::find(std::string_view id) const {
    for (const Task& task : tasks_) {
        if (task.id == id) return &task;
    }
    return nullptr;
}

void TaskManager::register_task(std::string_view id, std::string_view description,
                                Priority priority, std::uint64_t total_steps) {
    install(id, description, priority, total_steps, true);
}

bool TaskManager::try_register_task(std::string_view id, std::string_view description,
                                    Priority priority, std::uint64_t total_steps) {
    return install(id, description, priority, total_steps, false);
}

bool TaskManager::install(std::string_view id, std::string_view description, Priority priority,
                          std::uint64_t total_steps, bool replace_active) {
    Task task;
    task.id = std::string(id);
    task.description = std::string(description);
    task.priority = priority;
    task.started_at = now_();
    task.total_steps = total_steps;
    auto [pause_tx, pause_rx] = make_watch(false);
    task.pause_tx = std::move(pause_tx);
    task.pause_rx = std::move(pause_rx);
    // The replaced task (its undo actions, its pause channel) is destroyed after the lock is
    // released: dropping the channel's sender wakes its waiters, and an undo action's captures
    // may do anything on destruction.
    std::optional<Task> dropped;
    {
        std::lock_guard lock(mutex_);
        task.serial = ++next_serial_;
        if (Task* existing = find(id)) {
            if (!replace_active && is_active_status(existing->status)) return false;
            dropped = std::exchange(*existing, std::move(task));
        } else {
            tasks_.push_back(std::move(task));
        }
    }
    diag::out("TaskManager: Task '" + std::string(id) + "' registered successfully with priority " +
              std::string(priority_name(priority)));
    return true;
}

void TaskManager::update_status(std::string_view id, TaskStatus status) {
    std::stop_source stop(std::nostopstate);
    {
        std::lock_guard lock(mutex_);
        Task* task = find(id);
        if (task == nullptr) return;
        task->status = status;
        if (is_finished(status)) task->pause_tx.send(false);
        if (status == TaskStatus::Cancelled) stop = task->stop;
    }
    // Stop callbacks run here, on this thread, with no registry lock held.
    if (stop.stop_possible()) stop.request_stop();
    diag::out("TaskManager: Task '" + std::string(id) + "' status updated to " +
              std::string(task_status_name(status)));
}

Result<void> TaskManager::pause_task(std::string_view id) {
    return move_status(id, TaskStatus::Running, TaskStatus::Paused, true, "running", "paused");
}

Result<void> TaskManager::resume_task(std::string_view id) {
    return move_status(id, TaskStatus::Paused, TaskStatus::Running, false, "paused", "resumed");
}

Result<void> TaskManager::move_status(std::string_view id, TaskStatus from, TaskStatus to,
                                      bool flag, std::string_view from_word,
                                      std::string_view done_word) {
    {
        std::lock_guard lock(mutex_);
        Task* task = find(id);
        if (task == nullptr) return err("Task not found");
        if (task->status != from) {
            return err("Task is not " + std::string(from_word) + " (current state: " +
                       std::string(task_status_name(task->status)) + ")");
        }
        task->status = to;
        task->pause_tx.send(flag);
    }
    diag::out("TaskManager: Task '" + std::string(id) + "' " + std::string(done_word) + ".");
    return ok();
}

void TaskManager::pause_all_running() {
    move_all(TaskStatus::Running, TaskStatus::Paused, true,
             "TaskManager: Automatically paused task ");
}

void TaskManager::resume_all_paused() {
    move_all(TaskStatus::Paused, TaskStatus::Running, false,
             "TaskManager: Automatically resumed task ");
}

void TaskManager::move_all(TaskStatus from, TaskStatus to, bool flag,
                           std::string_view line_start) {
    std::vector<std::string> moved;
    {
        std::lock_guard lock(mutex_);
        for (Task& task : tasks_) {
            if (task.status != from) continue;
            task.status = to;
            task.pause_tx.send(flag);
            moved.push_back(task.id);
        }
    }
    for (const std::string& id : moved) diag::out(std::string(line_start) + "'" + id + "'");
}

void TaskManager::update_progress(std::string_view id, std::uint64_t current,
                                  std::uint64_t total) {
    const auto now = now_();
    std::lock_guard lock(mutex_);
    Task* task = find(id);
    if (task == nullptr) return;
    task->current_step = current;
    task->total_steps = total;
    if (current == 0 || current >= total) return;
    const double elapsed = static_cast<double>(whole_seconds(now - task->started_at));
    const double estimate =
        std::round(static_cast<double>(total - current) * (elapsed / static_cast<double>(current)));
    constexpr double kMax = static_cast<double>(std::numeric_limits<std::uint64_t>::max());
    task->estimated_remaining_secs =
        estimate <= 0 ? 0
                      : (estimate >= kMax ? std::numeric_limits<std::uint64_t>::max()
                                          : static_cast<std::uint64_t>(estimate));
}

bool TaskManager::is_cancelled(std::string_view id) const {
    std::lock_guard lock(mutex_);
    const Task* task = find(id);
    return task != nullptr && task->status == TaskStatus::Cancelled;
}

bool TaskManager::is_paused(std::string_view id) const {
    return get_task_status(id) == TaskStatus::Paused;
}

std::optional<TaskStatus> TaskManager::get_task_status(std::string_view id) const {
    std::lock_guard lock(mutex_);
    const Task* task = find(id);
    if (task == nullptr) return std::nullopt;
    return task->status;
}

std::optional<WatchReceiver<bool>> TaskManager::get_pause_rx(std::string_view id) const {
    std::lock_guard lock(mutex_);
    const Task* task = find(id);
    if (task == nullptr) return std::nullopt;
    return task->pause_rx.clone();
}

void TaskManager::wait_if_paused(std::string_view id) const {
    std::optional<WatchReceiver<bool>> paused = get_pause_rx(id);
    if (!paused) return;
    while (paused->borrow()) {
        if (!paused->changed()) return;
    }
}

std::stop_token TaskManager::get_stop_token(std::string_view id) const {
    std::lock_guard lock(mutex_);
    const Task* task = find(id);
    if (task == nullptr) return {};
    return task->stop.get_token();
}

std::optional<std::string> TaskManager::latest_task_with_rollback() const {
    std::lock_guard lock(mutex_);
    const Task* latest = nullptr;
    for (const Task& task : tasks_) {
        if (task.rollback_actions.empty()) continue;
        if (latest == nullptr || task.serial > latest->serial) latest = &task;
    }
    if (latest == nullptr) return std::nullopt;
    return latest->id;
}

std::vector<std::string> TaskManager::get_active_task_ids() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> ids;
    for (const Task& task : tasks_) {
        if (is_active_status(task.status)) ids.push_back(task.id);
    }
    return ids;
}

bool TaskManager::is_active(std::string_view id) const {
    const std::optional<TaskStatus> status = get_task_status(id);
    return status && is_active_status(*status);
}

std::optional<std::string> TaskManager::get_active_task_id() const {
    std::lock_guard lock(mutex_);
    for (const Task& task : tasks_) {
        if (is_active_status(task.status)) return task.id;
    }
    return std::nullopt;
}

std::vector<TaskSnapshot> TaskManager::get_task_snapshots() const {
    const auto now = now_();
    std::lock_guard lock(mutex_);
    std::vector<TaskSnapshot> snapshots;
    snapshots.reserve(tasks_.size());
    for (const Task& task : tasks_) {
        snapshots.push_back({task.id, task.description, std::string(task_status_name(task.status)),
                             std::string(priority_name(task.priority)), task.current_step,
                             task.total_steps, whole_seconds(now - task.started_at),
                             task.estimated_remaining_secs, task.affected_files});
    }
    return snapshots;
}

std::optional<TaskSnapshot> TaskManager::get_task_snapshot(std::string_view id) const {
    for (TaskSnapshot& snapshot : get_task_snapshots()) {
        if (snapshot.id == id) return std::move(snapshot);
    }
    return std::nullopt;
}

std::string TaskManager::get_running_task_summary() const {
    std::lock_guard lock(mutex_);
    std::string summary;
    for (const Task& task : tasks_) {
        if (!is_active_status(task.status)) continue;
        if (!summary.empty()) summary += '\n';
        summary += "I am ";
        summary += task.status == TaskStatus::Paused ? "paused" : "running";
        summary += " working on: '" + task.description + "'";
        if (task.total_steps != 0) {
            summary += " (step " + std::to_string(task.current_step) + " of " +
                       std::to_string(task.total_steps) + ")";
        }
    }
    return summary.empty() ? std::string(kIdleSummary) : summary;
}

void TaskManager::register_affected_file(std::string_view id, std::string_view path) {
    std::lock_guard lock(mutex_);
    Task* task = find(id);
    if (task == nullptr) return;
    std::string copy(path);
    if (!task->affected_set.insert(copy).second) return;
    task->affected_files.push_back(std::move(copy));
}

void TaskManager::register_rollback_action(std::string_view id, std::string_view description,
                                           std::function<Result<void>()> action) {
    {
        std::lock_guard lock(mutex_);
        Task* task = find(id);
        if (task == nullptr) return;
        task->rollback_actions.push_back({std::string(description), std::move(action)});
    }
    diag::out("TaskManager: Registered rollback action for task '" + std::string(id) +
              "': " + std::string(description));
}

std::vector<RollbackAction> TaskManager::take_rollback_actions(std::string_view id) {
    std::lock_guard lock(mutex_);
    Task* task = find(id);
    if (task == nullptr) return {};
    return std::exchange(task->rollback_actions, {});
}

void TaskManager::register_lasting_change(std::string_view id, std::string_view description) {
    std::lock_guard lock(mutex_);
    Task* task = find(id);
    if (task != nullptr) task->lasting_changes.emplace_back(description);
}

std::vector<std::string> TaskManager::take_lasting_changes(std::string_view id) {
    std::lock_guard lock(mutex_);
    Task* task = find(id);
    if (task == nullptr) return {};
    return std::exchange(task->lasting_changes, {});
}

TaskManager& TASK_MANAGER() { return never_destroyed<TaskManager>(); }

}  // namespace vh::control
