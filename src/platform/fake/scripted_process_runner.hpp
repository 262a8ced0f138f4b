#pragma once
// A process runner that starts nothing. Rules say what a program "prints" and how it ends; the
// first rule that matches a call wins, and a call no rule matches fails as a missing program
// would. Every call is recorded with its argv and stdin. A scripted process table stands in
// for /proc, and kills act on it.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/process_runner.hpp"

namespace vh::platform::fake {

// Decides from the arguments (argv without argv[0]) whether a rule applies.
using ArgvMatcher = std::function<bool(const std::vector<std::string>& args)>;

// Matches exactly these arguments.
ArgvMatcher args_are(std::vector<std::string> expected);
// Matches when any argument equals the one given.
ArgvMatcher args_contain(std::string argument);

// What a matched call gives: a start error, or the output and exit code. A detached start
// lives (it enters the process table) unless ends_at_once, when it ends with exit_code.
struct ScriptedReply {
    std::string out{};
    std::string err{};
    int exit_code = 0;
    std::optional<std::string> start_error{};
    bool ends_at_once = false;
};

struct ScriptedCall {
    enum class Kind { Run, Detached };

    Kind kind = Kind::Run;
    ProcessSpec job;  // argv is job.program plus job.args; stdin is job.stdin_data
};

class ScriptedProcessRunner final : public ProcessRunner {
public:
    // Adds a rule for the program (compared with ProcessSpec::program as written); without a
    // matcher it applies to any arguments.
    void add_rule(std::string program, ScriptedReply reply, ArgvMatcher matcher = {});

    // A process in the scripted table.
    void add_process(ProcessInfo process);

    // A stop already requested on the job answers "cancelled" and records nothing.
    Result<ProcessOutput> run(const ProcessSpec& job) override;
    // A matched detached start enters the table as a process named after the program, or,
    // when its reply ends at once, leaves only its exit code.
    Result<Pid> spawn_detached(const ProcessSpec& job) override;
    // Answers at once: the code of a start that ended, else absent.
    std::optional<int> wait_detached_exit(Pid pid, Seconds timeout) override;
    // Whether the pid is in the table.
    bool is_alive(Pid pid) override;
    Result<std::vector<ProcessInfo>> list_processes() override;
    std::optional<std::filesystem::path> image_path(Pid pid) override;
    Result<void> kill_pid(Pid pid) override;
    Result<std::size_t> kill_by_name(std::string_view image) override;

    std::vector<ScriptedCall> calls() const;
    // The pids ended through kill_pid or kill_by_name, in order.
    std::vector<Pid> killed() const;

private:
    struct Rule {
        std::string program;
        ArgvMatcher matcher;
        ScriptedReply reply;
    };

    // Records the call and returns the reply of the first matching rule. Takes the lock.
    ScriptedReply answer(ScriptedCall::Kind kind, const ProcessSpec& job);

    mutable std::mutex mutex_;
    std::vector<Rule> rules_;
    std::vector<ScriptedCall> calls_;
    std::vector<ProcessInfo> table_;
    std::vector<Pid> killed_;
    std::vector<std::pair<Pid, int>> exits_;
    Pid next_pid_ = 4000;
};

}  // namespace vh::platform::fake
