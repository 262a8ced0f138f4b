// Step and verification commands: the executor's and verifier's texts over a scripted shell,
// and the Linux shells over real stand-in programs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "planner/task_executor.hpp"
#include "planner/verification_engine.hpp"
#include "platform/command_words.hpp"
#include "platform/fake/scripted_command_shell.hpp"
#include "platform/linux/linux_command_shell.hpp"
#include "platform/linux/process_runner.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_program.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace vh::planner {
namespace {

using platform::fake::finished;
using platform::fake::ScriptedCommandShell;

TEST(StepCommands, ExecutorAndVerifierReadEveryOutcome) {
    struct Case {
        platform::CommandOutcome outcome;
        Result<std::string> executed;
        bool verified;
        std::vector<std::string> verify_out;
        std::vector<std::string> verify_err;
    };
    const std::string finished_line = "VerificationEngine: Verification command finished with status: ";
    const Case cases[] = {
        {finished(0, "v1\n\xff"), std::string("v1\n\xEF\xBF\xBD"), true,
         {"VerificationEngine: Verifying step via cmd: 'c'", finished_line + "success=true, code=0"},
         {}},
        {finished(1, "", "boom"), err(std::string("Exit code 1. Stderr: boom")), false,
         {"VerificationEngine: Verifying step via cmd: 'c'", finished_line + "success=false, code=1"},
         {}},
        {platform::CommandStartFailed{"No such file or directory (os error 2)"},
         err(std::string(R"x(Failed to start command process: "No such file or directory (os error 2)")x")),
         false,
         {"VerificationEngine: Verifying step via cmd: 'c'"},
         {R"x(VerificationEngine: Error running verification command: "No such file or directory (os error 2)")x"}},
        {platform::CommandTimedOut{300}, err(std::string("Command timed out after 300 seconds")),
         false,
         {"VerificationEngine: Verifying step via cmd: 'c'"},
         {"VerificationEngine: Verification command timed out after 300 seconds"}},
    };
    for (const Case& c : cases) {
        auto shell = std::make_shared<ScriptedCommandShell>();
        shell->add_rule("c", c.outcome);
        test::DiagCapture capture;
        const Result<std::string> executed = TaskExecutor{shell}.execute_cmd("c");
        EXPECT_EQ(executed.has_value(), c.executed.has_value());
        EXPECT_EQ(executed ? *executed : executed.error(),
                  c.executed ? *c.executed : c.executed.error());
        EXPECT_EQ(capture.out_lines(),
                  std::vector<std::string>{"TaskExecutor: Executing shell command: 'c'"});
        capture.clear();
        EXPECT_EQ(VerificationEngine{shell}.verify_step("c"), c.verified);
        EXPECT_EQ(capture.out_lines(), c.verify_out);
        EXPECT_EQ(capture.err_lines(), c.verify_err);
    }
}

TEST(StepCommands, AnAbsentOrEmptyVerificationConfirmsWithoutRunning) {
    auto shell = std::make_shared<ScriptedCommandShell>();
    test::DiagCapture capture;
    EXPECT_TRUE(VerificationEngine{shell}.verify_step(std::nullopt));
    EXPECT_TRUE(VerificationEngine{shell}.verify_step(""));
    EXPECT_TRUE(shell->texts().empty());
    EXPECT_TRUE(capture.out_lines().empty());
}

TEST(StepCommands, WithoutAShellEveryCommandFailsToStart) {
    test::DiagCapture capture;
    EXPECT_EQ(TaskExecutor{}.execute_cmd("git --version").error(),
              R"(Failed to start command process: "no command shell is available")");
    EXPECT_FALSE(VerificationEngine{}.verify_step("git --version"));
}

TEST(CommandWords, SplitsLikeASimpleCommand) {
    struct Case {
        std::string text;
        std::optional<std::vector<std::string>> words;  // none: refused
        std::string error;
    };
    const std::string shell_syntax = "cannot run shell syntax without PowerShell (found ";
    const Case cases[] = {
        {R"(python -c "import venv")", std::vector<std::string>{"python", "-c", "import venv"}, ""},
        {"echo 'it''s'", std::vector<std::string>{"echo", "it's"}, ""},
        {R"(say "a ""b""" c'd e'f)", std::vector<std::string>{"say", R"(a "b")", "cd ef"}, ""},
        {R"(C:\t\x.exe -v)", std::vector<std::string>{R"(C:\t\x.exe)", "-v"}, ""},
        {"a  ''\t b", std::vector<std::string>{"a", "", "b"}, ""},
        {"", std::vector<std::string>{}, ""},
        {"  ", std::vector<std::string>{}, ""},
        {"a | b", std::nullopt, shell_syntax + "|)"},
        {"a; b", std::nullopt, shell_syntax + ";)"},
        {"echo $HOME", std::nullopt, shell_syntax + "$)"},
        {"a && b", std::nullopt, shell_syntax + "&)"},
        {R"(echo "$x")", std::nullopt, shell_syntax + "$)"},
        {"echo '$x'", std::vector<std::string>{"echo", "$x"}, ""},
        {"a\nb", std::nullopt, shell_syntax + "a line break)"},
        {R"(echo "a)", std::nullopt, "unterminated quote"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto words = platform::split_command_words(c.text);
        if (c.words) {
            ASSERT_TRUE(words) << words.error();
            EXPECT_EQ(*words, *c.words);
        } else {
            ASSERT_FALSE(words);
            EXPECT_EQ(words.error(), c.error);
        }
    }
}

struct ShellFixture {
    test::TempDir dir;
    std::shared_ptr<platform::LinuxProcessRunner> runner =
        std::make_shared<platform::LinuxProcessRunner>();
};

TEST(DirectCommandShell, RunsTheFirstWordWithTheRestAsArguments) {
    ShellFixture f;
    const auto python = test::make_fake_program(f.dir.path(), "python", {"out", "err", 3});
    test::ScopedEnv path("PATH", python.bin_dir().string() + ":/usr/bin:/bin");
    platform::DirectCommandShell shell(f.runner);

    const auto outcome = shell.run(R"(python -c "import venv")", platform::Seconds(10), {});
    const auto* done = std::get_if<platform::CommandFinished>(&outcome);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->output.exit_code, 3);
    EXPECT_EQ(done->output.out, "out");
    EXPECT_EQ(done->output.err, "err");
    EXPECT_EQ(python.recorded_argv(), (std::vector<std::string>{"-c", "import venv"}));
    EXPECT_EQ(python.recorded_stdin(), "");

    for (const char* refused : {"python | b", "python; b", "echo $HOME", "python && b", "a\nb"}) {
        SCOPED_TRACE(refused);
        EXPECT_TRUE(std::holds_alternative<platform::CommandStartFailed>(
            shell.run(refused, platform::Seconds(10), {})));
    }
    for (const char* blank : {"", "  "}) {
        const auto nothing = shell.run(blank, platform::Seconds(10), {});
        ASSERT_TRUE(std::holds_alternative<platform::CommandFinished>(nothing));
        EXPECT_EQ(std::get<platform::CommandFinished>(nothing).output.exit_code, 0);
    }
    const auto windows = shell.run(R"(C:\t\x.exe -v)", platform::Seconds(10), {});
    ASSERT_TRUE(std::holds_alternative<platform::CommandStartFailed>(windows));
}

TEST(DirectCommandShell, EndsACommandAtItsTimeLimit) {
    ShellFixture f;
    const auto sleeper = test::make_fake_program(f.dir.path(), "sleeper", {"", "", 0, 30.0});
    test::ScopedEnv path("PATH", sleeper.bin_dir().string() + ":/usr/bin:/bin");
    platform::DirectCommandShell shell(f.runner);
    const auto outcome = shell.run("sleeper", platform::Seconds(0.2), {});
    ASSERT_TRUE(std::holds_alternative<platform::CommandTimedOut>(outcome));
    EXPECT_EQ(std::get<platform::CommandTimedOut>(outcome).seconds, 0.2);
}

TEST(PowerShellCommandShell, HandsTheTextToPowerShellUnchanged) {
    ShellFixture f;
    const auto powershell =
        test::make_fake_program(f.dir.path(), "powershell", {"git version 2\n", "warn", 5});
    test::ScopedEnv path("PATH", powershell.bin_dir().string() + ":/usr/bin:/bin");
    platform::PowerShellCommandShell shell(f.runner);
    const auto outcome = shell.run("git --version", platform::Seconds(10), {});
    const auto* done = std::get_if<platform::CommandFinished>(&outcome);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(powershell.recorded_argv(),
              (std::vector<std::string>{"-NoProfile", "-Command", "git --version"}));
    EXPECT_EQ(powershell.recorded_stdin(), "");
    EXPECT_EQ(done->output.exit_code, 5);
    EXPECT_EQ(done->output.out, "git version 2\n");
    EXPECT_EQ(done->output.err, "warn");
}

}  // namespace
}  // namespace vh::planner
