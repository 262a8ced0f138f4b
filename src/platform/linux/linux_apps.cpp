#include "platform/linux/linux_apps.hpp"

#include <cerrno>

#include "platform/linux/child_environment.hpp"
#include "text/os_error.hpp"

namespace vh::platform {

LinuxApps::LinuxApps(std::shared_ptr<ProcessRunner> runner, std::shared_ptr<const Env> env,
                     ProgramTable table)
    : runner_(std::move(runner)), env_(std::move(env)), table_(std::move(table)) {}

Result<void> LinuxApps::start(std::string_view program) {
    const ProgramRow* row = find_program_row(table_, program);
    if (row == nullptr) return err(text::os_error_text(ENOENT));
    const std::optional<std::string> path = env_->get("PATH");
    for (const auto& candidate : row->programs) {
        const auto found = linux_impl::find_program(candidate, path);
        if (found.error != 0) continue;
        auto started = runner_->spawn_detached(ProcessSpec{.program = found.path});
        if (!started) return err(started.error());
        return ok();
    }
    return err(text::os_error_text(ENOENT));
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

Result<int> LinuxApps::kill(std::string_view image) {
    int ended = 0;
    std::optional<std::string> first_error;
    for (const auto& name : image_process_names(table_, image)) {
        auto count = runner_->kill_by_name(name);
        if (!count) {
            if (!first_error) first_error = count.error();
            continue;
        }
        ended += static_cast<int>(*count);
    }
    // An error matters only when nothing at all could be ended.
    if (first_error && ended == 0) return err(*first_error);
    return ended;
}

}  // namespace vh::platform
