#include "planner/goal_report.hpp"

namespace vh::planner {

GoalReportWriter::GoalReportWriter(std::string_view goal)
    : text_("# Goal Execution Summary: " + std::string(goal) + "\n\n") {}

void GoalReportWriter::step(std::string_view name, std::string_view description) {
    text_ += "### Step: " + std::string(name) + "\n* Description: " + std::string(description) +
             "\n";
}

void GoalReportWriter::command(std::string_view exec_cmd) {
    text_ += "* Command: `" + std::string(exec_cmd) + "`\n";
    ran_any_ = true;
}

void GoalReportWriter::output_success() { text_ += "* Output: Success\n"; }

void GoalReportWriter::command_failed(std::string_view error) {
    text_ += "* Error: " + std::string(error) + "\n* Verification: SKIPPED (Execution Failed)\n\n";
    success_ = false;
}

void GoalReportWriter::verification(bool passed) {
    text_ += passed ? "* Verification: PASSED\n\n" : "* Verification: FAILED\n\n";
    if (!passed) success_ = false;
}

void GoalReportWriter::not_run() { text_ += "* Not run: no command\n\n"; }

GoalReport GoalReportWriter::finish(bool stopped) {
    const GoalOutcome outcome = stopped    ? GoalOutcome::Stopped
                                : !success_ ? GoalOutcome::Failed
                                : !ran_any_ ? GoalOutcome::NotRun
                                            : GoalOutcome::Success;
    static constexpr std::string_view kWords[] = {"SUCCESS", "FAILED", "STOPPED", "NOT RUN"};
    text_ += "## Final Status\nOutcome: **" +
             std::string(kWords[static_cast<std::size_t>(outcome)]) + "**\n";
    return GoalReport{std::move(text_), outcome == GoalOutcome::Success, outcome};
}

GoalReport run_goal_steps(const Plan& plan, const RunCommand& run, const VerifyCommand& verify,
                          const MayGoOn& may_go_on) {
    GoalReportWriter report(plan.goal);
    const auto stopped = [&may_go_on] { return may_go_on && !may_go_on(); };
    for (const Step& step : plan.steps) {
        if (stopped()) return report.finish(true);
        report.step(step.name, step.description);
        if (runs_nothing(step)) {
            report.not_run();
            continue;
        }
        if (step.exec_cmd) {
            report.command(*step.exec_cmd);
            const auto outcome = run(step);
            if (!outcome) {
                report.command_failed(outcome.error());
                return report.finish(stopped());
            }
            report.output_success();
        }
        const bool passed = verify(step.verify_cmd);
        report.verification(passed);
        if (step.verify_cmd && !step.verify_cmd->empty()) report.ran_command();
        if (!passed) return report.finish(stopped());
    }
    return report.finish();
}

}  // namespace vh::planner
