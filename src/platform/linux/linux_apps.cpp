#include "platform/linux/linux_apps.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/program_resolver.hpp"
#include "text/os_error.hpp"

namespace vh::platform {
namespace {

constexpr const char* kNoDisplayText = "cannot open display: DISPLAY is not set";

}  // namespace

LinuxApps::LinuxApps(std::shared_ptr<ProcessRunner> runner, std::shared_ptr<const Env> env,
                     ProgramTable table)
    : runner_(std::move(runner)), env_(std::move(env)), table_(std::move(table)) {}

bool LinuxApps::resolves(std::string_view program) {
    return resolve_program(program, table_, *env_).has_value();
}

Result<Pid> LinuxApps::start(std::string_view program) { return spawn(program, {}); }

Result<void> LinuxApps::start_with(std::string_view program,
                                   const std::vector<std::string>& args) {
    auto started = spawn(program, args);
    if (!started) return err(started.error());
    return ok();
}

Result<Pid> LinuxApps::spawn(std::string_view program, const std::vector<std::string>& args) {
    const auto resolved = resolve_program(program, table_, *env_);
    if (!resolved) return err(text::os_error_text(ENOENT));
    if (resolved->by != ResolvedBy::Path && !env_->get("DISPLAY") &&
        !env_->get("WAYLAND_DISPLAY")) {
        return err(kNoDisplayText);
    }
    const std::vector<std::string>& argv = resolved->argv;
    ProcessSpec request{.program = argv.front(), .args = {argv.begin() + 1, argv.end()}};
    request.args.insert(request.args.end(), args.begin(), args.end());
    return runner_->spawn_detached(std::move(request));
}

Result<void> LinuxApps::check_started(Pid pid) {
    if (const auto code = runner_->wait_detached_exit(pid, Seconds{0})) {
        if (*code == 0) return ok();
        return err("exited with status " + std::to_string(*code));
    }
    if (runner_->is_alive(pid)) return ok();
    return err("is no longer running");
}

bool LinuxApps::is_running(std::string_view image) {
    const auto processes = runner_->list_processes();
    if (!processes) return false;
    for (const auto& name : image_process_names(table_, image)) {
        for (const auto& process : *processes) {
            if (image_name_matches(name, process)) return true;
        }
    }
    return false;
}

Result<std::vector<Pid>> LinuxApps::processes(std::string_view image) {
    const auto listed = runner_->list_processes();
    if (!listed) return err(listed.error());
    const auto own_uid = static_cast<std::uint32_t>(::getuid());
    const auto own_pid = static_cast<Pid>(::getpid());
    const std::vector<std::string> names = image_process_names(table_, image);
    std::vector<Pid> found;
    for (const auto& process : *listed) {
        if (process.uid != own_uid || process.pid == own_pid) continue;
        const bool matches = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
            return image_name_matches(name, process);
        });
        if (matches) found.push_back(process.pid);
    }
    return found;
}

Result<int> LinuxApps::kill_except(std::string_view image, std::span<const Pid> spared) {
    const auto found = processes(image);
    if (!found) return err(found.error());
    int ended = 0;
    std::optional<std::string> first_error;
    for (const Pid pid : *found) {
        if (std::find(spared.begin(), spared.end(), pid) != spared.end()) continue;
        if (auto killed = runner_->kill_pid(pid); killed) {
            ++ended;
        } else if (!first_error) {
            first_error = killed.error();
        }
    }
    if (first_error && ended == 0) return err(*first_error);
    return ended;
}

}  // namespace vh::platform
