#pragma once
// The wake-word interrupt, the gentle stop: when the user starts to speak, speech stops, the
// overlay shows the listening state and every running task is paused (not cancelled), so the
// next command can resume, cancel or replace it. The active goal is left alone: the wake-word
// listener cancels it itself.

#include "shell/app_handle.hpp"

namespace vh::app_state {
struct AppState;
}

namespace vh::control {

class TaskManager;

// In order: prints "InterruptEngine: Interrupting on wake-word..."; stops speech; sets the
// voice state Listening when `state` is given (a poisoned lock is skipped); pauses every
// Running task; emits "voice-state-change" {"state":"listening","transcript":"","message":
// "Listening..."}. Never fails.
void interrupt_on_wakeword(const shell::AppHandle& app, app_state::AppState* state,
                           TaskManager& tasks);

// The same with the state registered with the application, if any, and its task registry
// (TASK_MANAGER() without a state).
void interrupt_on_wakeword(const shell::AppHandle& app);

}  // namespace vh::control
