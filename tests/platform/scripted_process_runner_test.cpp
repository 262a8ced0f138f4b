#include "platform/fake/scripted_process_runner.hpp"

#include <stop_token>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vh::platform::fake {
namespace {

TEST(ScriptedProcessRunner, FirstMatchingRuleWins) {
    ScriptedProcessRunner runner;
    runner.add_rule("whisper-cli", {.out = "exact\n"}, args_are({"-m", "model.bin"}));
    runner.add_rule("whisper-cli", {.err = "any\n", .exit_code = 2});
    runner.add_rule("whisper-cli", {.out = "never\n"}, args_are({"-m", "model.bin"}));
    runner.add_rule("piper", {.start_error = "Permission denied (os error 13)"});

    struct Case {
        ProcessSpec job;
        std::string out;
        std::string err;
        int exit_code;
    };
    const Case cases[] = {
        {{"whisper-cli", {"-m", "model.bin"}}, "exact\n", "", 0},
        {{"whisper-cli", {"-m", "other.bin"}}, "", "any\n", 2},
        {{"whisper-cli"}, "", "any\n", 2},
    };
    for (const auto& c : cases) {
        const auto output = runner.run(c.job);
        ASSERT_TRUE(output) << output.error();
        EXPECT_EQ(output->out, c.out);
        EXPECT_EQ(output->err, c.err);
        EXPECT_EQ(output->exit_code, c.exit_code);
        EXPECT_EQ(output->signal, std::nullopt);
    }
    const auto refused = runner.run({"piper"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Permission denied (os error 13)");
}

TEST(ScriptedProcessRunner, UnmatchedCallFailsAsAMissingProgram) {
    ScriptedProcessRunner runner;
    runner.add_rule("tool", {.out = "x"}, args_contain("--yes"));
    for (const ProcessSpec& job : {ProcessSpec{"other"}, ProcessSpec{"tool", {"--no"}}}) {
        const auto output = runner.run(job);
        ASSERT_FALSE(output);
        EXPECT_EQ(output.error(), "No such file or directory (os error 2)");
        const auto detached = runner.spawn_detached(job);
        ASSERT_FALSE(detached);
        EXPECT_EQ(detached.error(), "No such file or directory (os error 2)");
    }
    EXPECT_EQ(runner.calls().size(), 4u);  // failed calls are recorded too
}

TEST(ScriptedProcessRunner, RecordsArgvAndStdinOfEveryCall) {
    ScriptedProcessRunner runner;
    runner.add_rule("cat", {});
    const std::string input("in\0put", 6);
    ASSERT_TRUE(runner.run({.program = "cat", .args = {"-", "a b"}, .stdin_data = input}));
    ASSERT_TRUE(runner.run({.program = "cat"}));

    const auto calls = runner.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, ScriptedCall::Kind::Run);
    EXPECT_EQ(calls[0].job.program, "cat");
    EXPECT_EQ(calls[0].job.args, (std::vector<std::string>{"-", "a b"}));
    EXPECT_EQ(calls[0].job.stdin_data, input);
    EXPECT_EQ(calls[1].job.stdin_data, std::nullopt);
}

TEST(ScriptedProcessRunner, AStopAlreadyRequestedStartsNothing) {
    ScriptedProcessRunner runner;
    runner.add_rule("piper", {.out = "made"});
    std::stop_source stop;
    const auto before = runner.run({.program = "piper", .stop = stop.get_token()});
    ASSERT_TRUE(before);
    EXPECT_EQ(before->out, "made");
    stop.request_stop();
    const auto after = runner.run({.program = "piper", .stop = stop.get_token()});
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error(), "cancelled");
    EXPECT_EQ(runner.calls().size(), 1u);
}

TEST(ScriptedProcessRunner, ProcessTableAndKills) {
    ScriptedProcessRunner runner;
    runner.add_process({.pid = 10, .comm = "notepad", .exe = "/usr/bin/notepad"});
    runner.add_process({.pid = 11, .comm = "gnome-calculato", .exe = "/usr/bin/gnome-calculator"});
    runner.add_process({.pid = 12, .comm = "Notepad"});
    runner.add_rule("/opt/editor", {});

    const auto started = runner.spawn_detached({"/opt/editor", {"file.txt"}});
    ASSERT_TRUE(started) << started.error();
    EXPECT_EQ(runner.calls().back().kind, ScriptedCall::Kind::Detached);
    EXPECT_EQ(runner.image_path(*started), std::filesystem::path("/opt/editor"));
    EXPECT_EQ(runner.image_path(11), std::filesystem::path("/usr/bin/gnome-calculator"));
    EXPECT_EQ(runner.image_path(999), std::nullopt);

    EXPECT_EQ(runner.kill_by_name("NOTEPAD.exe").value_or(99), 2u);
    EXPECT_EQ(runner.kill_by_name("notepad.exe").value_or(99), 0u);
    ASSERT_TRUE(runner.kill_pid(*started));
    const auto missing = runner.kill_pid(*started);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such process (os error 3)");

    EXPECT_EQ(runner.killed(), (std::vector<Pid>{10, 12, *started}));
    const auto left = runner.list_processes();
    ASSERT_TRUE(left);
    ASSERT_EQ(left->size(), 1u);
    EXPECT_EQ(left->front().pid, 11);
}

TEST(ScriptedProcessRunner, ADetachedStartLivesUnlessItsReplyEndsItAtOnce) {
    ScriptedProcessRunner runner;
    runner.add_rule("lives", {});
    runner.add_rule("fails", {.exit_code = 2, .ends_at_once = true});
    const auto living = runner.spawn_detached({"lives"});
    const auto failing = runner.spawn_detached({"fails"});
    ASSERT_TRUE(living && failing);
    EXPECT_TRUE(runner.is_alive(*living));
    EXPECT_EQ(runner.wait_detached_exit(*living, Seconds{1}), std::nullopt);
    EXPECT_FALSE(runner.is_alive(*failing));
    EXPECT_EQ(runner.wait_detached_exit(*failing, Seconds{1}), 2);
    ASSERT_TRUE(runner.kill_pid(*living));
    EXPECT_FALSE(runner.is_alive(*living));
}

}  // namespace
}  // namespace vh::platform::fake
