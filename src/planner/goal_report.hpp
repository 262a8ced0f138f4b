#pragma once
// The Markdown report of a goal run in the foreground: a title, one block per step that ran,
// and the final status. Pure: the step commands and verifications are handed in, so the bytes
// can be checked without a shell.
//
//   # Goal Execution Summary: <goal>\n\n
//   ### Step: <name>\n* Description: <description>\n
//   * Command: `<exec>`\n  then  * Output: Success\n
//                          or    * Error: <error>\n* Verification: SKIPPED (Execution Failed)\n\n
//   * Verification: PASSED\n\n  or  * Verification: FAILED\n\n
//   (a step with no command at all:)   * Not run: no command\n\n
//   ## Final Status\nOutcome: **SUCCESS**\n  or  **FAILED**, **STOPPED** (the user stopped the
//   run) or **NOT RUN** (no step held a command, so nothing was done)

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "planner/plan.hpp"

namespace vh::planner {

enum class GoalOutcome { Success, Failed, Stopped, NotRun };

struct GoalReport {
    std::string text;
    bool success = true;  // the outcome is Success
    GoalOutcome outcome = GoalOutcome::Success;
};

class GoalReportWriter {
public:
    explicit GoalReportWriter(std::string_view goal);

    void step(std::string_view name, std::string_view description);
    void command(std::string_view exec_cmd);
    void output_success();
    // The error line and the skipped-verification line; the run has failed.
    void command_failed(std::string_view error);
    // The passed or the failed line; a failed one fails the run.
    void verification(bool passed);
    // The line of a step that had nothing to run.
    void not_run();
    // Notes that a command ran (a verification's; command() notes its own).
    void ran_command() { ran_any_ = true; }
    // The final status; the writer is spent. Stopped overrides the steps' outcome; a run in
    // which no step held a command is NOT RUN.
    GoalReport finish(bool stopped = false);

private:
    std::string text_;
    bool success_ = true;
    bool ran_any_ = false;
};

// Runs the step's exec_cmd (present whenever it is called).
using RunCommand = std::function<Result<std::string>(const Step& step)>;
using VerifyCommand = std::function<bool(const std::optional<std::string>& command)>;
// Asked before each step and after a failure: false when the run was stopped.
using MayGoOn = std::function<bool()>;

// Runs the plan's steps in order, stopping at the first failed command or verification (no
// later step is run or reported), and writes the report. A step's command output is not
// reported, only that it succeeded. With `may_go_on`, a run it stops (before a step, or a
// failure it explains) ends STOPPED.
GoalReport run_goal_steps(const Plan& plan, const RunCommand& run, const VerifyCommand& verify,
                          const MayGoOn& may_go_on = {});

}  // namespace vh::planner
