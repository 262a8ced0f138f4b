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

GoalReport GoalReportWriter::finish() {
    text_ += success_ ? "## Final Status\nOutcome: **SUCCESS**\n"
                      : "## Final Status\nOutcome: **FAILED**\n";
    return GoalReport{std::move(text_), success_};
}

GoalReport run_goal_steps(const Plan& plan, const RunCommand& run, const VerifyCommand& verify) {
    GoalReportWriter report(plan.goal);
    for (const Step& step : plan.steps) {
        report.step(step.name, step.description);
        if (step.exec_cmd) {
            report.command(*step.exec_cmd);
            const auto outcome = run(*step.exec_cmd);
            if (!outcome) {
                report.command_failed(outcome.error());
                break;
            }
            report.output_success();
        }
        const bool passed = verify(step.verify_cmd);
        report.verification(passed);
        if (!passed) break;
    }
    return report.finish();
}

}  // namespace vh::planner
