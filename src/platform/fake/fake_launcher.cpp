#include "platform/fake/fake_launcher.hpp"

namespace vh::platform::fake {

Result<void> FakeLauncher::start_program(std::string_view name) {
    return record(LaunchCall::Kind::StartProgram, name);
}

Result<void> FakeLauncher::open(std::string_view target) {
    return record(LaunchCall::Kind::Open, target);
}

Result<void> FakeLauncher::reveal(std::string_view path) {
    return record(LaunchCall::Kind::Reveal, path);
}

std::vector<LaunchCall> FakeLauncher::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void FakeLauncher::fail(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    error_ = std::move(error);
}

Result<void> FakeLauncher::record(LaunchCall::Kind kind, std::string_view argument) {
    std::lock_guard lock(mutex_);
    calls_.push_back(LaunchCall{kind, std::string(argument)});
    if (error_) return err(*error_);
    return ok();
}

}  // namespace vh::platform::fake
