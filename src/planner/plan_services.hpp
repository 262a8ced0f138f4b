#pragma once
// What a plan run uses besides its plan: the task registry it reports to, the command shell its
// steps run on, the clock that times them, and how its step loop is started.

#include <functional>
#include <memory>
#include <string>

#include "control/task_manager.hpp"
#include "platform/clock.hpp"
#include "platform/command_shell.hpp"
#include "platform/file_moves.hpp"
#include "planner/task_executor.hpp"

namespace vh::planner {

struct PlanServices {
    std::shared_ptr<control::TaskManager> tasks;
    // Null: every command fails to start with "no command shell is available".
    std::shared_ptr<platform::CommandShell> command_shell;
    // Moves a step's move back when the plan is stopped; null: a move stays done.
    std::shared_ptr<platform::FileMoves> files;
    // Null: the steady clock.
    std::shared_ptr<platform::Clock> clock;
    // Runs the step loop. The loop blocks while its task is paused and while a command runs,
    // so it gets a thread of its own, never a pool worker.
    std::function<void(std::function<void()>)> start;
    platform::Seconds command_limit = kCommandTimeLimit;
};

// TASK_MANAGER(), no command shell, the steady clock, and a detached thread named "vh-plan".
PlanServices default_plan_services();

}  // namespace vh::planner
