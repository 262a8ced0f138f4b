#include "pipeline/task_control.hpp"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "app_state.hpp"
#include "control/emergency_stop.hpp"
#include "control/task_cancellation.hpp"
#include "pipeline/agent_goal.hpp"
#include "pipeline/reply_threads.hpp"
#include "text/unicode.hpp"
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

std::string cancel_active(control::TaskManager& tasks, std::string_view none,
                          std::string_view done) {
    const auto id = tasks.get_active_task_id();
    if (!id) return std::string(none);
    (void)control::cancel_and_rollback_task(tasks, *id);
    return std::string(done);
}

std::string start_over(control::TaskManager& tasks, const shell::AppHandle& app,
                       app_state::AppState& state) {
    const auto id = tasks.get_active_task_id();
    if (!id) return "There are no active tasks to restart.";
    std::optional<std::string> description;
    for (const control::TaskSnapshot& snapshot : tasks.get_task_snapshots()) {
        if (snapshot.id == *id) {
            description = snapshot.description;
            break;
        }
    }
    (void)control::cancel_and_rollback_task(tasks, *id);
    if (!description) return "Halted task, but could not restart.";
    // The old task's description becomes a new agent goal; nothing waits for it.
    start_agent_goal(app, state, std::move(*description));
    return "Restarting task from scratch.";
}

}  // namespace

std::string control_form(std::string_view text) { return text::trim(text::to_lower(text)); }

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
    // "abort mission" belongs to the stop group, but every text holding "abort" is an
    // emergency stop, which is checked first.
    if (is_one_of(form, {"stop", "cancel", "abort mission"})) {
        reply = cancel_active(tasks, "There are no active tasks to stop.",
                              "Halted active task and rolled back changes.");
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
    } else if (form == "start over") {
        reply = start_over(tasks, app, state);
    } else if (form == "how long left?") {
        const auto running = first_with_status(tasks, "Running");
        reply = running && running->estimated_remaining_secs
                    ? "Approximately " + std::to_string(*running->estimated_remaining_secs) +
                          " seconds remaining."
                    : "I cannot estimate the remaining time for the current task.";
    } else if (form == "what are you doing?") {
        reply = tasks.get_running_task_summary();
    } else {
        return std::nullopt;
    }
    speak_detached(reply);
    return reply;
}

}  // namespace vh::pipeline
