#include "pipeline/task_control.hpp"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "app_state.hpp"
#include "control/emergency_stop.hpp"
#include "control/stop_wording.hpp"
#include "control/task_cancellation.hpp"
#include "diag/diag.hpp"
#include "pipeline/agent_goal.hpp"
#include "pipeline/reply_threads.hpp"
#include "planner/downloads_cleanup.hpp"
#include "planner/goal_command.hpp"
#include "planner/plan_approval_command.hpp"
#include "rt/threads.hpp"
#include "voice/tts.hpp"

namespace vh::pipeline {
namespace {

bool is_one_of(std::string_view form, std::initializer_list<std::string_view> phrases) {
    return std::find(phrases.begin(), phrases.end(), form) != phrases.end();
}

// Queues the reply for speaking from its own thread, so the caller never waits on speech.
// Without a thread the reply is still shown.
void speak_detached(const std::string& reply) {
    (void)start_reply_thread([reply] { (void)voice::tts::speak(reply); });
}

std::optional<control::TaskSnapshot> first_with_status(const control::TaskManager& tasks,
                                                        std::string_view status) {
    for (control::TaskSnapshot& snapshot : tasks.get_task_snapshots()) {
        if (snapshot.status == status) return std::move(snapshot);
    }
    return std::nullopt;
}

// Drops the plan that waits, stops every active task and the agents.
std::string stop_work(const shell::AppHandle& app, app_state::AppState& state) {
    control::TaskManager& tasks = *state.services->task_manager;
    const std::optional<std::string> dropped = planner::cancel_waiting_plan(app, state);
    const std::vector<control::StoppedTask> stopped = control::cancel_active_tasks(tasks);
    const control::AgentStopper stop_agents = control::agent_stopper(state);
    const std::size_t agents = stop_agents ? stop_agents() : 0;
    if (dropped && stopped.empty() && agents == 0) return *dropped;
    std::string reply = control::stop_reply(stopped, agents, "There are no active tasks to stop.");
    return dropped ? *dropped + " " + reply : reply;
}

std::string cancel_active(control::TaskManager& tasks, std::string_view none,
                          std::string_view done) {
    const auto id = tasks.get_active_task_id();
    if (!id) return std::string(none);
    (void)control::cancel_and_rollback_task(tasks, *id);
    return std::string(done);
}

std::string undo_latest(control::TaskManager& tasks) {
    const auto id = tasks.latest_task_with_rollback();
    if (!id) return "There is nothing to undo.";
    const std::string label = control::task_label(tasks, *id);
    control::RollbackReport report = tasks.is_active(*id)
                                         ? control::cancel_and_rollback_report(tasks, *id)
                                         : control::rollback_task_report(tasks, *id);
    return control::undo_reply({label, std::move(report)});
}

std::string status_summary(const control::TaskManager& tasks, const app_state::AppState& state) {
    std::string summary = tasks.get_running_task_summary();
    if (state.planner && state.planner->approvals.waiting()) {
        summary += " A plan waits for your approval: say \"run the plan\" or \"cancel\".";
    }
    return summary;
}

// Begins the Downloads clean-up again on a thread of its own (it blocks while paused).
void restart_cleanup(const shell::AppHandle& app, app_state::AppState& state) {
    auto run = [app, services = planner::make_goal_engine_services(app, state), db = state.db] {
        (void)planner::GoalExecutionEngine(services).clean_downloads_workflow(db);
    };
    auto started = rt::start_thread("vh-cleanup", std::move(run));
    if (!started) diag::err("TaskControl: Could not restart the clean-up: " + started.error());
}

std::string start_over(control::TaskManager& tasks, const shell::AppHandle& app,
                       app_state::AppState& state) {
    const auto id = tasks.get_active_task_id();
    if (!id) return "There are no active tasks to restart.";
    const std::optional<control::TaskSnapshot> snapshot = tasks.get_task_snapshot(*id);
    (void)control::cancel_and_rollback_task(tasks, *id);
    if (!snapshot) return "Halted task, but could not restart.";
    if (*id == planner::kCleanupTaskId) {
        restart_cleanup(app, state);
        return "Restarting the Downloads clean-up from scratch.";
    }
    // The old task's description becomes a new agent goal; nothing waits for it.
    start_agent_goal(app, state, snapshot->description);
    return "Restarting task from scratch.";
}

}  // namespace

bool is_task_control_phrase(std::string_view form) {
    return std::find(kTaskControlPhrases.begin(), kTaskControlPhrases.end(), form) !=
           kTaskControlPhrases.end();
}

bool is_urgent_command(std::string_view text) {
    return control::is_emergency_command(text) || is_task_control_phrase(control_form(text));
}

std::optional<std::string> check_task_control(std::string_view form, const shell::AppHandle& app,
                                              app_state::AppState& state) {
    control::TaskManager& tasks = *state.services->task_manager;
    std::string reply;
    if (is_one_of(form, {"stop", "cancel", "abort mission", "stop it", "cancel it"})) {
        reply = stop_work(app, state);
    } else if (form == "pause") {
        const auto id = tasks.get_active_task_id();
        if (id) (void)tasks.pause_task(*id);
        reply = id ? "Paused active task." : "There are no running tasks to pause.";
    } else if (is_one_of(form, {"sleep", "be quiet"})) {
        voice::tts::stop();
        return "Entering silent mode.";
    } else if (is_one_of(form, {"resume", "continue"})) {
        const auto paused = first_with_status(tasks, "Paused");
        if (paused) (void)tasks.resume_task(paused->id);
        reply = paused ? "Resumed active task." : "There are no paused tasks to resume.";
    } else if (is_one_of(form, {"never mind", "forget that"})) {
        reply = cancel_active(tasks, "Okay.", "Okay, never mind.");
    } else if (is_one_of(form, {"undo", "undo that"})) {
        reply = undo_latest(tasks);
    } else if (is_one_of(form, {"run the plan", "yes run it", "yes run the plan",
                                "approve the plan"})) {
        reply = planner::approve_waiting_plan(app, state);
    } else if (form == "start over") {
        reply = start_over(tasks, app, state);
    } else if (is_one_of(form, {"how long left", "how long is left"})) {
        const auto running = first_with_status(tasks, "Running");
        reply = running && running->estimated_remaining_secs
                    ? "Approximately " + std::to_string(*running->estimated_remaining_secs) +
                          " seconds remaining."
                    : "I cannot estimate the remaining time for the current task.";
    } else if (is_one_of(form, {"what are you doing", "status"})) {
        reply = status_summary(tasks, state);
    } else {
        return std::nullopt;
    }
    speak_detached(reply);
    return reply;
}

}  // namespace vh::pipeline
