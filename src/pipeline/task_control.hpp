#pragma once
// Short fixed phrases that steer long-running work without any intent matching: stop, pause,
// resume, cancel, undo, start over, approve the plan that waits, ask how long is left or what
// is going on, or silence the speech. A phrase matches only when it is the whole request, read
// in its control form (control/control_phrases.hpp: case, punctuation and courtesy words
// aside), so "stop the music" and "how do I stop a build" are ordinary commands while "what are
// you doing" is a status question with or without its "?".

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "control/control_phrases.hpp"
#include "shell/app_handle.hpp"

namespace vh::app_state {
struct AppState;
}

namespace vh::pipeline {

using control::control_form;

// The task-control phrases, as their control forms.
inline constexpr std::array<std::string_view, 23> kTaskControlPhrases = {
    "stop",          "cancel",         "abort mission",     "pause",
    "sleep",         "be quiet",       "resume",            "continue",
    "never mind",    "forget that",    "start over",        "how long left",
    "how long is left", "what are you doing", "status",     "undo",
    "undo that",     "run the plan",   "yes run it",        "yes run the plan",
    "approve the plan", "stop it",     "cancel it"};

// True when the control form is one of the task-control phrases.
bool is_task_control_phrase(std::string_view control_form);

// True for a text the command pipeline acts on before anything else: an emergency stop or a
// task-control phrase. Such a command is never queued behind other commands.
bool is_urgent_command(std::string_view text);

// The reply when the control form is a task-control phrase, after acting; none otherwise.
//  - stop, cancel, abort mission, stop it, cancel it: drop the plan that waits for approval,
//    cancel every active task (its running command ends at once) and roll it back, stop the
//    agents; the reply says what was stopped and what stays done (control/stop_wording.hpp),
//    or "There are no active tasks to stop."
//  - undo, undo that: roll back the newest task that still has undo actions (cancelling it
//    first when it runs): "Undid ..." or "There is nothing to undo."
//  - run the plan, yes run it, yes run the plan, approve the plan: run the plan that waits
//    (planner/plan_approval_command.hpp).
//  - what are you doing, status: the running tasks, and the plan that waits, if any.
//  - start over: the active task is cancelled and rolled back, then begun again: the Downloads
//    clean-up as itself, any other as an agent goal of its description.
// Every reply but the silent-mode one is spoken once from a detached thread, queued behind
// whatever is playing (no speaking lock).
std::optional<std::string> check_task_control(std::string_view control_form,
                                              const shell::AppHandle& app,
                                              app_state::AppState& state);

}  // namespace vh::pipeline
