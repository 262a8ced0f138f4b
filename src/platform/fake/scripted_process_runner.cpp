#include "platform/fake/scripted_process_runner.hpp"

#include <algorithm>
#include <cerrno>

#include "text/os_error.hpp"

namespace vh::platform::fake {
namespace {

// The kernel keeps at most this many bytes of a process name.
constexpr std::size_t kCommBytes = 15;

}  // namespace

ArgvMatcher args_are(std::vector<std::string> expected) {
    return [expected = std::move(expected)](const std::vector<std::string>& args) {
        return args == expected;
    };
}

ArgvMatcher args_contain(std::string argument) {
    return [argument = std::move(argument)](const std::vector<std::string>& args) {
        return std::find(args.begin(), args.end(), argument) != args.end();
    };
}

void ScriptedProcessRunner::add_rule(std::string program, ScriptedReply reply,
                                     ArgvMatcher matcher) {
    std::lock_guard lock(mutex_);
    rules_.push_back(Rule{std::move(program), std::move(matcher), std::move(reply)});
}

void ScriptedProcessRunner::add_process(ProcessInfo process) {
    std::lock_guard lock(mutex_);
    table_.push_back(std::move(process));
}

ScriptedReply ScriptedProcessRunner::answer(ScriptedCall::Kind kind, const ProcessSpec& job) {
    std::lock_guard lock(mutex_);
    calls_.push_back(ScriptedCall{kind, job});
    for (const auto& rule : rules_) {
        if (rule.program == job.program && (!rule.matcher || rule.matcher(job.args))) {
            return rule.reply;
        }
    }
    return ScriptedReply{.start_error = text::os_error_text(ENOENT)};
}

Result<ProcessOutput> ScriptedProcessRunner::run(const ProcessSpec& job) {
    // As on the real runner, a stop requested before the start starts nothing.
    if (job.stop.stop_requested()) return err(std::string(kCancelledRun));
    ScriptedReply reply = answer(ScriptedCall::Kind::Run, job);
    if (reply.start_error) return err(*reply.start_error);
    return ProcessOutput{reply.exit_code, std::nullopt, std::move(reply.out), std::move(reply.err)};
}

Result<Pid> ScriptedProcessRunner::spawn_detached(const ProcessSpec& job) {
    const ScriptedReply reply = answer(ScriptedCall::Kind::Detached, job);
    if (reply.start_error) return err(*reply.start_error);
    const std::filesystem::path program(job.program);
    std::lock_guard lock(mutex_);
    const Pid pid = next_pid_++;
    if (reply.ends_at_once) {
        exits_.emplace_back(pid, reply.exit_code);
        return pid;
    }
    table_.push_back(ProcessInfo{.pid = pid,
                                 .uid = 0,
                                 .comm = program.filename().string().substr(0, kCommBytes),
                                 .exe = program,
                                 .argv0 = job.program});
    return pid;
}

std::optional<int> ScriptedProcessRunner::wait_detached_exit(Pid pid, Seconds /*timeout*/) {
    std::lock_guard lock(mutex_);
    for (const auto& [ended, code] : exits_) {
        if (ended == pid) return code;
    }
    return std::nullopt;
}

bool ScriptedProcessRunner::is_alive(Pid pid) {
    std::lock_guard lock(mutex_);
    return std::any_of(table_.begin(), table_.end(),
                       [pid](const ProcessInfo& p) { return p.pid == pid; });
}

Result<std::vector<ProcessInfo>> ScriptedProcessRunner::list_processes() {
    std::lock_guard lock(mutex_);
    return table_;
}

std::optional<std::filesystem::path> ScriptedProcessRunner::image_path(Pid pid) {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(table_.begin(), table_.end(),
                                 [pid](const ProcessInfo& p) { return p.pid == pid; });
    if (it == table_.end()) return std::nullopt;
    return it->exe;
}

Result<void> ScriptedProcessRunner::kill_pid(Pid pid) {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(table_.begin(), table_.end(),
                                 [pid](const ProcessInfo& p) { return p.pid == pid; });
    if (it == table_.end()) return err(text::os_error_text(ESRCH));
    table_.erase(it);
    killed_.push_back(pid);
    return ok();
}

Result<std::size_t> ScriptedProcessRunner::kill_by_name(std::string_view image) {
    std::lock_guard lock(mutex_);
    const auto first = std::stable_partition(
        table_.begin(), table_.end(),
        [image](const ProcessInfo& p) { return !image_name_matches(image, p); });
    for (auto it = first; it != table_.end(); ++it) killed_.push_back(it->pid);
    const auto count = static_cast<std::size_t>(table_.end() - first);
    table_.erase(first, table_.end());
    return count;
}

std::vector<ScriptedCall> ScriptedProcessRunner::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<Pid> ScriptedProcessRunner::killed() const {
    std::lock_guard lock(mutex_);
    return killed_;
}

}  // namespace vh::platform::fake
