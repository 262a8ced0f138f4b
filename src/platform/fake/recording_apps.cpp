#include "platform/fake/recording_apps.hpp"

#include <algorithm>

#include "platform/linux/program_table.hpp"

namespace vh::platform::fake {
namespace {

// The next scripted answer, or the default once the script is used up.
bool next_answer(std::deque<bool>& script, bool fallback) {
    if (script.empty()) return fallback;
    const bool answer = script.front();
    script.pop_front();
    return answer;
}

}  // namespace

bool RecordingApps::resolves(std::string_view program) {
    std::lock_guard lock(mutex_);
    return !unresolvable_.contains(std::string(program));
}

Result<Pid> RecordingApps::start(std::string_view program) { return record_start(program, {}); }

Result<void> RecordingApps::start_with(std::string_view program,
                                       const std::vector<std::string>& args) {
    auto started = record_start(program, args);
    if (!started) return err(started.error());
    return ok();
}

Result<Pid> RecordingApps::record_start(std::string_view program, std::vector<std::string> args) {
    std::function<void(std::string_view)> hook;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(AppsCall{AppsCall::Kind::Start, std::string(program), std::move(args)});
        hook = start_hook_;
    }
    // The hook runs without the lock, so it may call back into this fake.
    if (hook) hook(program);
    std::lock_guard lock(mutex_);
    if (start_error_) return err(*start_error_);
    const Pid pid = next_pid_++;
    started_[pid] = std::string(program);
    if (keep_started_) running_[pid] = program_lookup_key(program);
    return pid;
}

Result<void> RecordingApps::check_started(Pid pid) {
    std::lock_guard lock(mutex_);
    const auto found = started_.find(pid);
    calls_.push_back(AppsCall{AppsCall::Kind::Check,
                              found == started_.end() ? std::string() : found->second});
    const bool kept = running_.contains(pid);
    if (next_answer(lived_script_, lived_default_ || kept)) return ok();
    return err("exited with status 1");
}

bool RecordingApps::is_running(std::string_view image) {
    std::lock_guard lock(mutex_);
    calls_.push_back(AppsCall{AppsCall::Kind::IsRunning, std::string(image)});
    return next_answer(running_script_, running_default_ || !kept_pids(image).empty());
}

Result<std::vector<Pid>> RecordingApps::processes(std::string_view image) {
    std::lock_guard lock(mutex_);
    calls_.push_back(AppsCall{AppsCall::Kind::Processes, std::string(image)});
    if (processes_error_) return err(*processes_error_);
    return kept_pids(image);
}

Result<int> RecordingApps::kill_except(std::string_view image, std::span<const Pid> spared) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> spared_args;
    for (const Pid pid : spared) spared_args.push_back(std::to_string(pid));
    calls_.push_back(AppsCall{AppsCall::Kind::Kill, std::string(image), std::move(spared_args)});
    if (kill_result_) return *kill_result_;
    int ended = 0;
    for (const Pid pid : kept_pids(image)) {
        if (std::find(spared.begin(), spared.end(), pid) != spared.end()) continue;
        running_.erase(pid);
        ++ended;
    }
    return ended;
}

std::vector<Pid> RecordingApps::kept_pids(std::string_view image) const {
    const std::string key = program_lookup_key(image);
    std::vector<Pid> pids;
    for (const auto& [pid, program] : running_) {
        if (program == key) pids.push_back(pid);
    }
    return pids;
}

void RecordingApps::set_unresolvable(std::set<std::string> names) {
    std::lock_guard lock(mutex_);
    unresolvable_ = std::move(names);
}

void RecordingApps::script_lived(std::vector<bool> answers) {
    std::lock_guard lock(mutex_);
    lived_script_.assign(answers.begin(), answers.end());
}

void RecordingApps::set_lived_default(bool lived) {
    std::lock_guard lock(mutex_);
    lived_default_ = lived;
}

void RecordingApps::script_running(std::vector<bool> answers) {
    std::lock_guard lock(mutex_);
    running_script_.assign(answers.begin(), answers.end());
}

void RecordingApps::set_running_default(bool running) {
    std::lock_guard lock(mutex_);
    running_default_ = running;
}

void RecordingApps::fail_start(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    start_error_ = std::move(error);
}

void RecordingApps::on_start(std::function<void(std::string_view)> hook) {
    std::lock_guard lock(mutex_);
    start_hook_ = std::move(hook);
}

void RecordingApps::set_kill_result(Result<int> result) {
    std::lock_guard lock(mutex_);
    kill_result_ = std::move(result);
}

void RecordingApps::keep_started_running() {
    std::lock_guard lock(mutex_);
    keep_started_ = true;
}

void RecordingApps::fail_processes(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    processes_error_ = std::move(error);
}

std::vector<AppsCall> RecordingApps::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> RecordingApps::calls_of(AppsCall::Kind kind) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> arguments;
    for (const auto& call : calls_) {
        if (call.kind == kind) arguments.push_back(call.argument);
    }
    return arguments;
}

}  // namespace vh::platform::fake
