#include "planner/goal_report.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vh::planner {
namespace {

// Exit codes by command text; what was run, in order.
struct ScriptedSteps {
    std::map<std::string, Result<std::string>> commands;
    std::map<std::string, bool> verifications;
    std::vector<std::string> ran;

    GoalReport run(const Plan& plan) {
        return run_goal_steps(
            plan,
            [this](const Step& step) -> Result<std::string> {
                ran.push_back(*step.exec_cmd);
                return commands.at(*step.exec_cmd);
            },
            [this](const std::optional<std::string>& command) {
                if (!command || command->empty()) return true;
                ran.push_back(*command);
                return verifications.at(*command);
            });
    }
};

Step step(std::string name, std::string description, std::optional<std::string> exec,
          std::optional<std::string> verify) {
    return Step{std::move(name), std::move(description), "Pending", std::move(exec),
                std::move(verify)};
}

TEST(GoalReport, StepsRunInOrderUntilTheFirstFailure) {
    struct Case {
        const char* name;
        Plan plan;
        std::string report;
        bool success;
        std::vector<std::string> ran;
    };
    const std::string head = "# Goal Execution Summary: check git\n\n";
    const Case cases[] = {
        {"no steps", Plan{"g", {}},
         "# Goal Execution Summary: g\n\n## Final Status\nOutcome: **NOT RUN**\n", false, {}},
        {"the second of three fails its verification",
         Plan{"check git",
              {step("A", "first", "git --version", "git config user.name"),
               step("B", "second", std::nullopt, "v"), step("C", "third", "never", "never")}},
         head +
             "### Step: A\n* Description: first\n* Command: `git --version`\n"
             "* Output: Success\n* Verification: PASSED\n\n"
             "### Step: B\n* Description: second\n* Verification: FAILED\n\n"
             "## Final Status\nOutcome: **FAILED**\n",
         false,
         {"git --version", "git config user.name", "v"}},
        {"a failing command skips its verification",
         Plan{"check git", {step("A", "first", "bad", "after"), step("B", "b", "never", {})}},
         head +
             "### Step: A\n* Description: first\n* Command: `bad`\n"
             "* Error: Exit code 1. Stderr: boom\n"
             "* Verification: SKIPPED (Execution Failed)\n\n"
             "## Final Status\nOutcome: **FAILED**\n",
         false,
         {"bad"}},
        {"a step with neither command",
         Plan{"check git", {step("A", "first", std::nullopt, std::nullopt),
                            step("B", "second", std::nullopt, "")}},
         head +
             "### Step: A\n* Description: first\n* Not run: no command\n\n"
             "### Step: B\n* Description: second\n* Not run: no command\n\n"
             "## Final Status\nOutcome: **NOT RUN**\n",
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSteps steps;
        steps.commands.emplace("git --version", Result<std::string>("git version 2.39\n"));
        steps.commands.emplace("bad", Result<std::string>(err("Exit code 1. Stderr: boom")));
        steps.verifications = {{"git config user.name", true}, {"v", false}, {"after", true}};
        const GoalReport report = steps.run(c.plan);
        EXPECT_EQ(report.text, c.report);
        EXPECT_EQ(report.success, c.success);
        EXPECT_EQ(steps.ran, c.ran);
    }
}

TEST(GoalReport, AStoppedRunEndsStoppedEvenWhenItsCommandFailed) {
    const Plan plan{"g", {step("A", "first", "sleep", std::nullopt), step("B", "b", "never", {})}};
    for (const bool stopped_mid_command : {false, true}) {
        SCOPED_TRACE(stopped_mid_command ? "stopped during the command" : "stopped between steps");
        std::vector<std::string> ran;
        bool stop = false;
        const GoalReport report = run_goal_steps(
            plan,
            [&](const Step& step) -> Result<std::string> {
                ran.push_back(*step.exec_cmd);
                stop = true;
                if (stopped_mid_command) return err("Command stopped");
                return std::string("done");
            },
            [](const std::optional<std::string>&) { return true; }, [&] { return !stop; });
        EXPECT_EQ(ran, std::vector<std::string>{"sleep"});
        EXPECT_EQ(report.outcome, GoalOutcome::Stopped);
        EXPECT_FALSE(report.success);
        EXPECT_TRUE(report.text.ends_with("## Final Status\nOutcome: **STOPPED**\n")) << report.text;
    }
}

TEST(GoalReport, TheWriterPiecesFollowEachOtherDirectly) {
    GoalReportWriter writer("x");
    writer.step("S", "d");
    writer.command("c");
    writer.output_success();
    writer.verification(true);
    writer.step("T", "e");
    writer.command_failed("oops");
    const GoalReport report = writer.finish();
    EXPECT_EQ(report.text,
              "# Goal Execution Summary: x\n\n### Step: S\n* Description: d\n* Command: `c`\n"
              "* Output: Success\n* Verification: PASSED\n\n### Step: T\n* Description: e\n"
              "* Error: oops\n* Verification: SKIPPED (Execution Failed)\n\n"
              "## Final Status\nOutcome: **FAILED**\n");
    EXPECT_FALSE(report.success);
}

}  // namespace
}  // namespace vh::planner
