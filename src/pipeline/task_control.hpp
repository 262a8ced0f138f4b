#pragma once
// Short fixed phrases that steer long-running tasks without any intent matching: stop, pause,
// resume, cancel, start over, ask how long is left or what is going on, or silence the speech.
// A phrase matches only when the whole control form equals it, punctuation included, so
// "stop the music" and "how long left" are ordinary commands.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "shell/app_handle.hpp"

namespace vh::app_state {
struct AppState;
}

namespace vh::pipeline {

// The text fully lower-cased, with white space trimmed at both ends.
std::string control_form(std::string_view text);

// The task-control phrases, as their control forms.
inline constexpr std::array<std::string_view, 13> kTaskControlPhrases = {
    "stop",     "cancel",      "abort mission", "pause",          "sleep",
    "be quiet", "resume",      "continue",      "never mind",     "forget that",
    "start over", "how long left?", "what are you doing?"};

// True when the control form is one of the task-control phrases.
bool is_task_control_phrase(std::string_view control_form);

// True for a text the command pipeline acts on before anything else: an emergency stop or a
// task-control phrase. Such a command is never queued behind other commands.
bool is_urgent_command(std::string_view text);

// The reply when the control form is a task-control phrase, after acting on the state's task
// registry (or on speech output); none otherwise. Every reply but the silent-mode one is
// spoken once from a detached thread, queued behind whatever is playing (no speaking lock).
// Failures of the registry operations are ignored: the reply names the attempt.
std::optional<std::string> check_task_control(std::string_view control_form,
                                              const shell::AppHandle& app,
                                              app_state::AppState& state);

}  // namespace vh::pipeline
