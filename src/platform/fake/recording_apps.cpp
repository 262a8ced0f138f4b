#include "platform/fake/recording_apps.hpp"

namespace vh::platform::fake {

Result<void> RecordingApps::start(std::string_view program) {
    std::function<void(std::string_view)> hook;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(AppsCall{AppsCall::Kind::Start, std::string(program)});
        hook = start_hook_;
    }
    // The hook runs without the lock, so it may call back into this fake.
    if (hook) hook(program);
    std::lock_guard lock(mutex_);
    if (start_error_) return err(*start_error_);
    return ok();
}

bool RecordingApps::is_running(std::string_view image) {
    std::lock_guard lock(mutex_);
    calls_.push_back(AppsCall{AppsCall::Kind::IsRunning, std::string(image)});
    if (running_script_.empty()) return running_default_;
    const bool answer = running_script_.front();
    running_script_.pop_front();
    return answer;
}

Result<int> RecordingApps::kill(std::string_view image) {
    std::lock_guard lock(mutex_);
    calls_.push_back(AppsCall{AppsCall::Kind::Kill, std::string(image)});
    return kill_result_;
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
