#include "platform/linux/process_runner.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <chrono>
#include <climits>
#include <filesystem>
#include <random>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_program.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace vh::platform {
namespace {

using namespace std::chrono_literals;
using test::FakeBehaviour;
using test::make_fake_program;
using test::TempDir;

const std::filesystem::path kFixtures = VH_TEST_FIXTURES_DIR;

// The decimal number at the start of the text (a newline or more may follow); 0 when none.
long leading_number(std::string_view text) {
    long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// State and process group of a process, from /proc/<pid>/stat; nothing once it is gone.
struct ProcStat {
    char state = '?';
    long group = 0;
};

std::optional<ProcStat> proc_stat(long pid) {
    const auto stat = test::read_file("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return std::nullopt;
    // "pid (comm) state ppid pgrp ...": comm may hold anything, so parse after the last ')'.
    const auto close = stat->rfind(") ");
    if (close == std::string::npos || close + 3 >= stat->size()) return std::nullopt;
    std::string_view rest = std::string_view(*stat).substr(close + 2);
    ProcStat result;
    result.state = rest.front();
    for (int skip = 0; skip < 2; ++skip) {  // past the state and the parent's pid
        const auto space = rest.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(space + 1);
    }
    result.group = leading_number(rest);
    return result;
}

// Polls the condition every 20 ms for at most the limit; a hang shows as a failure, not as a
// stuck test.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = 10s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Processes of the group that are still running. A killed orphan lingers as a zombie until
// init reaps it (in some containers never), and a zombie runs nothing, so zombies do not count.
std::vector<long> live_group_members(long group) {
    std::vector<long> members;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const long pid = leading_number(name);
        const auto stat = proc_stat(pid);
        if (stat && stat->group == group && stat->state != 'Z') members.push_back(pid);
    }
    return members;
}

std::string random_hex(std::size_t digits) {
    std::random_device device;
    std::string text;
    for (std::size_t i = 0; i < digits; ++i) text += "0123456789abcdef"[device() % 16];
    return text;
}

TEST(LinuxProcessRunner, ArgvArrivesByteExact) {
    const TempDir dir;
    const auto program = make_fake_program(dir.path(), "args");
    const std::string cases[] = {"a b", "\"q\"", "it's", "back\\slash\\",
                                 "",    "x\ny",  "é",    "--flag=$HOME;rm"};
    LinuxProcessRunner runner;
    for (const auto& arg : cases) {
        SCOPED_TRACE("argument: " + arg);
        const auto output = runner.run({program.path().string(), {arg, "tail"}});
        ASSERT_TRUE(output) << output.error();
        EXPECT_EQ(output->exit_code, 0);
        EXPECT_EQ(program.recorded_argv(), (std::vector<std::string>{arg, "tail"}));
    }
}

TEST(LinuxProcessRunner, OneMebibyteOfStdinArrivesByteExact) {
    const TempDir dir;
    const auto program = make_fake_program(dir.path(), "reader");
    std::string input(1 << 20, '\0');
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<char>((i * 7 + i / 251) & 0xff);

    LinuxProcessRunner runner;
    const auto output = runner.run({.program = program.path().string(), .stdin_data = input});
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->exit_code, 0);
    EXPECT_TRUE(program.recorded_stdin() == input) << "stdin differs";
}

TEST(LinuxProcessRunner, CapturesInterleavedMebibytesOnStdoutAndStderr) {
    const auto line = [](std::string_view stream, int index) {
        std::string digits = std::to_string(index);
        digits.insert(0, 8 - digits.size(), '0');
        return std::string(stream) + " " + digits + " " + std::string(1010, 'x') + "\n";
    };
    std::string expected_out;
    std::string expected_err;
    for (int i = 0; i < 1024; ++i) {
        expected_out += line("out", i);
        expected_err += line("err", i);
    }

    LinuxProcessRunner runner;
    const auto output = runner.run(
        {"/bin/sh", {(kFixtures / "process" / "interleave_out_err.sh").string(), "1024"}});
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->exit_code, 0);
    EXPECT_EQ(output->out.size(), 1u << 20);
    EXPECT_EQ(output->err.size(), 1u << 20);
    EXPECT_TRUE(output->out == expected_out) << "stdout differs";
    EXPECT_TRUE(output->err == expected_err) << "stderr differs";
}

TEST(LinuxProcessRunner, ReturnsExitCodeAndOutput) {
    const TempDir dir;
    const auto program =
        make_fake_program(dir.path(), "three", {.out = "hello\n", .err = "oops\n", .exit_code = 3});
    LinuxProcessRunner runner;
    const auto output = runner.run({program.path().string()});
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->exit_code, 3);
    EXPECT_EQ(output->signal, std::nullopt);
    EXPECT_EQ(output->out, "hello\n");
    EXPECT_EQ(output->err, "oops\n");
}

TEST(LinuxProcessRunner, ChildKilledBySignalGives128PlusSignal) {
    LinuxProcessRunner runner;
    const auto output = runner.run({"sh", {"-c", "kill -9 $$"}});
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->exit_code, 137);
    EXPECT_EQ(output->signal, 9);
}

TEST(LinuxProcessRunner, RunsInTheGivenFolder) {
    const TempDir dir;
    LinuxProcessRunner runner;
    const auto output = runner.run({.program = "pwd", .args = {"-P"}, .cwd = dir.path()});
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->out, std::filesystem::canonical(dir.path()).string() + "\n");
}

TEST(LinuxProcessRunner, AppliesEnvironmentOverrides) {
    ASSERT_NE(std::getenv("HOME"), nullptr);  // set by the test main
    LinuxProcessRunner runner;
    const auto output =
        runner.run({.program = "sh",
                    .args = {"-c", "printf '%s|%s' \"$VH_SET_ME\" \"${HOME-unset}\""},
                    .env = {{"VH_SET_ME", "a b"}, {"HOME", std::nullopt}}});
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->out, "a b|unset");
}

// Every child is built by the one spawn function, attached or detached, so these two cover every
// program the assistant starts.
TEST(LinuxProcessRunner, TheLanguageModelKeyNeverReachesAChild) {
    const test::ScopedEnv key("GROQ_API_KEY", "gsk_parent_secret");
    const std::string print = "printf '%s|%s' \"${GROQ_API_KEY-unset}\" \"$VH_KEPT\"";
    LinuxProcessRunner runner;
    for (const bool override_key : {false, true}) {
        SCOPED_TRACE(override_key);
        ProcessSpec job{.program = "sh", .args = {"-c", print}, .env = {{"VH_KEPT", "kept"}}};
        if (override_key) job.env["GROQ_API_KEY"] = "gsk_override";
        const auto output = runner.run(job);
        ASSERT_TRUE(output) << output.error();
        EXPECT_EQ(output->out, "unset|kept");
    }

    const TempDir dir;
    const auto record = dir / "env";
    const auto pid = runner.spawn_detached(
        {.program = "sh", .args = {"-c", print + " > '" + record.string() + ".part' && mv '" +
                                             record.string() + ".part' '" + record.string() +
                                             "'"},
         .env = {{"VH_KEPT", "kept"}}});
    ASSERT_TRUE(pid) << pid.error();
    EXPECT_TRUE(eventually([&] { return std::filesystem::exists(record); }));
    EXPECT_EQ(test::read_file(record), "unset|kept");
}

TEST(LinuxProcessRunner, StartErrorsAreTheSystemText) {
    const TempDir dir;
    const auto not_executable = dir.write("plain.sh", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(not_executable, std::filesystem::perms(0644));
    struct Case {
        std::string program;
        std::string error;
    };
    const Case cases[] = {
        {"vh-no-such-program-" + random_hex(8), "No such file or directory (os error 2)"},
        {(dir / "missing").string(), "No such file or directory (os error 2)"},
        {not_executable.string(), "Permission denied (os error 13)"},
    };
    LinuxProcessRunner runner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const auto output = runner.run({c.program});
        ASSERT_FALSE(output);
        EXPECT_EQ(output.error(), c.error);
        const auto detached = runner.spawn_detached({c.program});
        ASSERT_FALSE(detached);
        EXPECT_EQ(detached.error(), c.error);
    }
}

// Changes the process's current folder for one scope.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(previous_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path previous_;
};

TEST(LinuxProcessRunner, NeverLooksInTheCurrentFolder) {
    const TempDir dir;
    const auto program = make_fake_program(dir.path(), "here-only");
    LinuxProcessRunner runner;
    Result<ProcessOutput> output = err("not run");
    {
        const CurrentFolder inside(program.bin_dir());
        // Empty and relative elements would both mean the current folder.
        output = runner.run({.program = "here-only",
                             .cwd = program.bin_dir(),
                             .env = {{"PATH", ":.:bin::/nonexistent-vh"}}});
    }
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), "No such file or directory (os error 2)");
    EXPECT_FALSE(program.was_run());
}

TEST(LinuxProcessRunner, FindsTheProgramOnThePathOverride) {
    const TempDir dir;
    const auto program = make_fake_program(dir.path(), "vh-on-path", {.out = "found\n"});
    LinuxProcessRunner runner;
    const auto output =
        runner.run({.program = "vh-on-path",
                    .env = {{"PATH", "::" + program.bin_dir().string() + ":/usr/bin:/bin"}}});
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->out, "found\n");
    EXPECT_TRUE(program.was_run());
}

TEST(LinuxProcessRunner, ChildStartsWithEmptySignalMaskAndDefaultDispositions) {
    LinuxProcessRunner runner;
    Result<ProcessOutput> output = err("not run");
    std::string own_status;
    std::thread caller([&] {
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &term, nullptr);
        std::signal(SIGPIPE, SIG_IGN);
        own_status = test::read_file("/proc/thread-self/status").value_or("");
        output = runner.run({"grep", {"-E", "^Sig(Blk|Ign):", "/proc/self/status"}});
    });
    caller.join();
    // The caller really had something to pass on.
    EXPECT_THAT(own_status, testing::Not(testing::HasSubstr("SigBlk:\t0000000000000000")));
    EXPECT_THAT(own_status, testing::Not(testing::HasSubstr("SigIgn:\t0000000000000000")));
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->out, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

TEST(LinuxProcessRunner, TimeoutEndsTheWholeProcessGroup) {
    const TempDir dir;
    const auto pid_file = dir / "pid";
    LinuxProcessRunner runner;
    const auto output = runner.run(
        {.program = "sh",
         .args = {"-c", "echo $$ > \"$1\"; sleep 30 & sleep 30", "sh", pid_file.string()},
         .timeout = 300ms});
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), "timed out after 0.3 seconds");

    const long group = leading_number(test::read_file(pid_file).value_or(""));
    ASSERT_GT(group, 0);
    ASSERT_THAT(live_group_members(::getpgrp()), testing::Contains(::getpid()));  // it can see
    EXPECT_TRUE(eventually([&] { return live_group_members(group).empty(); }))
        << live_group_members(group).size() << " processes of the group still run";
}

TEST(LinuxProcessRunner, TimeoutKillsAGroupThatIgnoresSigterm) {
    const TempDir dir;
    const auto pid_file = dir / "pid";
    LinuxProcessRunner runner;
    // The ignored SIGTERM is inherited by the sleep, so only the SIGKILL ends them.
    const auto output = runner.run(
        {.program = "sh",
         .args = {"-c", "trap '' TERM; echo $$ > \"$1\"; sleep 30", "sh", pid_file.string()},
         .timeout = 300ms});
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), "timed out after 0.3 seconds");

    const long group = leading_number(test::read_file(pid_file).value_or(""));
    ASSERT_GT(group, 0);
    EXPECT_TRUE(eventually([&] { return live_group_members(group).empty(); }))
        << live_group_members(group).size() << " processes of the group still run";
}

TEST(LinuxProcessRunner, TimeoutEndsAChildThatNeverStopsWriting) {
    LinuxProcessRunner runner;
    const auto output = runner.run({.program = "yes", .timeout = 300ms});
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), "timed out after 0.3 seconds");
}

TEST(LinuxProcessRunner, AStopKillsTheChildAndReapsIt) {
    const TempDir dir;
    const auto pid_file = dir / "pid";
    LinuxProcessRunner runner;
    std::stop_source stop;
    std::thread stopper([&] {
        // Once the child has said who it is, it is asked to stop.
        (void)eventually([&] { return leading_number(test::read_file(pid_file).value_or("")) > 0; });
        stop.request_stop();
    });
    const auto output = runner.run({.program = "sh",
                                    .args = {"-c", "echo $$ > \"$1\"; exec sleep 60", "sh",
                                             pid_file.string()},
                                    .stop = stop.get_token()});
    stopper.join();
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), "cancelled");
    const long pid = leading_number(test::read_file(pid_file).value_or(""));
    ASSERT_GT(pid, 0);
    // Reaped, so not even a zombie is left.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid)));
}

TEST(LinuxProcessRunner, AStopAsksTheWholeGroupToEndThenEndsWhatIgnoresIt) {
    for (const bool ignores_term : {false, true}) {
        SCOPED_TRACE(ignores_term ? "SIGTERM ignored" : "SIGTERM heard");
        const TempDir dir;
        const auto pid_file = dir / "pid";
        const auto heard = dir / "heard";
        // The shell notes a SIGTERM before it ends; its background sleep is in its group.
        const std::string trap = ignores_term ? "trap '' TERM; "
                                              : "trap 'echo term > \"$2\"; exit 1' TERM; ";
        LinuxProcessRunner runner;
        std::stop_source stop;
        std::thread stopper([&] {
            (void)eventually(
                [&] { return leading_number(test::read_file(pid_file).value_or("")) > 0; });
            stop.request_stop();
        });
        const auto output = runner.run(
            {.program = "sh",
             .args = {"-c", trap + "echo $$ > \"$1\"; sleep 600 & wait", "sh",
                      pid_file.string(), heard.string()},
             .stop = stop.get_token()});
        stopper.join();
        ASSERT_FALSE(output);
        EXPECT_EQ(output.error(), "cancelled");
        EXPECT_EQ(std::filesystem::exists(heard), !ignores_term);
        const long group = leading_number(test::read_file(pid_file).value_or(""));
        ASSERT_GT(group, 0);
        EXPECT_TRUE(eventually([&] { return live_group_members(group).empty(); }, 3s))
            << live_group_members(group).size() << " processes of the group still run";
    }
}

TEST(LinuxProcessRunner, AStopRequestedBeforeTheStartStartsNothing) {
    const TempDir dir;
    const auto marker = dir / "started";
    LinuxProcessRunner runner;
    std::stop_source stop;
    stop.request_stop();
    const auto output = runner.run(
        {.program = "touch", .args = {marker.string()}, .stop = stop.get_token()});
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), "cancelled");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(LinuxProcessRunner, AStopThatNeverComesChangesNothing) {
    LinuxProcessRunner runner;
    std::stop_source stop;
    const auto output =
        runner.run({.program = "sh", .args = {"-c", "cat; echo done >&2"},
                    .stdin_data = std::string("input"), .stop = stop.get_token()});
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->out, "input");
    EXPECT_EQ(output->err, "done\n");
}

TEST(LinuxProcessRunner, ChildLeavingStdinUnreadDoesNotHurtTheCaller) {
    // With SIGPIPE at its default, a write to the closed pipe would end this test program.
    const auto previous = std::signal(SIGPIPE, SIG_DFL);
    LinuxProcessRunner runner;
    const auto output = runner.run({.program = "true", .stdin_data = std::string(1 << 20, 'x')});
    std::signal(SIGPIPE, previous);
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->exit_code, 0);
}

TEST(LinuxProcessRunner, ConcurrentRunsGetTheirOwnOutputWhileADetachedChildLives) {
    LinuxProcessRunner runner;
    constexpr int kThreads = 8;
    constexpr int kRuns = 20;
    std::atomic<Pid> sleeper{0};
    std::vector<std::vector<std::string>> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRuns; ++r) {
                if (t == 0 && r == kRuns / 2) {
                    // Had any of the other runs' pipe ends leaked into it, that run would wait
                    // for this child to end and time out.
                    auto pid = runner.spawn_detached({"sleep", {"60"}});
                    if (pid)
                        sleeper = *pid;
                    else
                        failures[t].push_back("detached: " + pid.error());
                }
                const std::string token =
                    "thread-" + std::to_string(t) + "-run-" + std::to_string(r);
                const auto output =
                    runner.run({.program = "printf", .args = {"%s", token}, .timeout = 20s});
                if (!output) {
                    failures[t].push_back(token + ": " + output.error());
                } else if (output->out != token || !output->err.empty() || output->exit_code != 0) {
                    failures[t].push_back(token + ": got \"" + output->out + "\"");
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_THAT(failures[t], testing::IsEmpty()) << "thread " << t;
    ASSERT_NE(sleeper.load(), 0);
    EXPECT_TRUE(runner.kill_pid(sleeper.load()));
}

TEST(LinuxProcessRunner, DetachedChildrenAreReaped) {
    LinuxProcessRunner runner;
    std::vector<Pid> pids;
    for (int i = 0; i < 50; ++i) {
        const auto pid = runner.spawn_detached({"true"});
        ASSERT_TRUE(pid) << pid.error();
        pids.push_back(*pid);
    }
    ASSERT_EQ(proc_stat(::getpid()).value_or(ProcStat{}).state, 'R');  // the reader works
    const auto zombies = [&] {
        std::size_t count = 0;
        for (const Pid pid : pids) {
            const auto stat = proc_stat(pid);
            if (stat && stat->state == 'Z') ++count;
        }
        return count;
    };
    EXPECT_TRUE(eventually([&] { return zombies() == 0; })) << zombies() << " zombies left";
}

std::filesystem::path sleep_program() {
    for (const char* candidate : {"/usr/bin/sleep", "/bin/sleep"}) {
        if (std::filesystem::exists(candidate)) return candidate;
    }
    return {};
}

TEST(LinuxProcessRunner, ListsFindsAndKillsADetachedProcessByImageName) {
    const auto sleep = sleep_program();
    ASSERT_FALSE(sleep.empty());
    const TempDir dir;
    const std::string suffix = random_hex(8);
    const std::string name = "vhsleep_" + suffix;  // 16 bytes: comm keeps 15
    const auto copy = dir / name;
    std::filesystem::copy_file(sleep, copy);

    LinuxProcessRunner runner;
    const auto pid = runner.spawn_detached({copy.string(), {"30"}});
    ASSERT_TRUE(pid) << pid.error();

    // The spawn returns once the child has its new image, but the kernel gives it its new name
    // a moment later, so the listing may show the old one briefly.
    std::vector<ProcessInfo> processes;
    auto listed = processes.end();
    EXPECT_TRUE(eventually([&] {
        auto listing = runner.list_processes();
        if (!listing) return false;
        processes = std::move(*listing);
        listed = std::find_if(processes.begin(), processes.end(),
                              [&](const ProcessInfo& p) { return p.pid == *pid; });
        return listed != processes.end() && listed->comm == name.substr(0, 15);
    })) << "the process is not listed under its name";
    ASSERT_NE(listed, processes.end());
    EXPECT_EQ(listed->comm, name.substr(0, 15));
    EXPECT_EQ(listed->exe, copy);
    EXPECT_EQ(listed->argv0, copy.string());
    EXPECT_EQ(listed->uid, ::getuid());
    EXPECT_EQ(runner.image_path(*pid), copy);

    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto killed = runner.kill_by_name(upper + ".exe");
    ASSERT_TRUE(killed) << killed.error();
    EXPECT_EQ(*killed, 1u);
    EXPECT_TRUE(eventually([&] { return !proc_stat(*pid); })) << "the process is still there";

    const auto none = runner.kill_by_name("vhsleep_nothing_" + random_hex(8) + ".exe");
    ASSERT_TRUE(none) << none.error();
    EXPECT_EQ(*none, 0u);

    const auto dead = runner.kill_pid(*pid);
    ASSERT_FALSE(dead);
    EXPECT_EQ(dead.error(), "No such process (os error 3)");
}

TEST(LinuxProcessRunner, TellsHowADetachedChildEndedAndWhetherItLives) {
    LinuxProcessRunner runner;
    const auto failing = runner.spawn_detached({"sh", {"-c", "exit 3"}});
    const auto clean = runner.spawn_detached({"true"});
    const auto living = runner.spawn_detached({sleep_program().string(), {"30"}});
    ASSERT_TRUE(failing && clean && living);

    EXPECT_EQ(runner.wait_detached_exit(*failing, Seconds{10}), 3);
    EXPECT_EQ(runner.wait_detached_exit(*clean, Seconds{10}), 0);
    EXPECT_FALSE(runner.is_alive(*failing));
    EXPECT_EQ(runner.wait_detached_exit(*living, Seconds{0.05}), std::nullopt);
    EXPECT_TRUE(runner.is_alive(*living));
    EXPECT_EQ(runner.wait_detached_exit(::getpid(), Seconds{10}), std::nullopt);  // not a child

    ASSERT_TRUE(runner.kill_pid(*living));
    EXPECT_EQ(runner.wait_detached_exit(*living, Seconds{10}), 128 + SIGKILL);
    EXPECT_FALSE(runner.is_alive(*living));
    EXPECT_FALSE(runner.is_alive(0));
}

TEST(LinuxProcessRunner, RefusesPidsThatAreNotProcesses) {
    LinuxProcessRunner runner;
    // 0 and negative numbers would signal whole groups or every process.
    for (const Pid pid : {Pid{0}, Pid{-1}, Pid{-2}, Pid{INT_MAX} + 1}) {
        const auto killed = runner.kill_pid(pid);
        ASSERT_FALSE(killed) << pid;
        EXPECT_EQ(killed.error(), "No such process (os error 3)");
        EXPECT_EQ(runner.image_path(pid), std::nullopt);
    }
}

TEST(ImageNameMatches, ComparesTheWayWindowsImageNamesMean) {
    struct Case {
        std::string image;
        ProcessInfo process;
        bool matches;
    };
    const auto by_comm = [](std::string comm, std::optional<std::string> exe = std::nullopt) {
        ProcessInfo info{.comm = std::move(comm)};
        if (exe) info.exe = std::filesystem::path("/usr/bin") / *exe;
        return info;
    };
    const Case cases[] = {
        {"notepad.exe", by_comm("notepad", "notepad"), true},
        {"Chrome.EXE", by_comm("chrome", "chrome"), true},
        {"gnome-calculator.exe", by_comm("gnome-calculato", "gnome-calculator"), true},
        {"gnome-calculator.exe", by_comm("gnome-calculato"), true},  // comm alone, cut
        {"cmd.exe", by_comm("cmd", "cmd"), true},
        {"chrome", by_comm("chromedriver", "chromedriver"), false},
        {"chromedriver", by_comm("chrome", "chrome"), false},
        {"gnome-calc.exe", by_comm("gnome-calculato"), false},
        {"helper.exe", by_comm("MainThread", "helper"), true},  // exe base name
        {"code.exe", ProcessInfo{.comm = "MainThread", .argv0 = "/usr/share/code/code"}, true},
        {"notepad.exe.exe", by_comm("notepad"), false},
        {".exe", by_comm(""), false},
        {"", by_comm("", ""), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image + " vs " + c.process.comm);
        EXPECT_EQ(image_name_matches(c.image, c.process), c.matches);
    }
}

}  // namespace
}  // namespace vh::platform
