#pragma once
// Applications on Linux: a name is found through the program table, the installed desktop
// entries and PATH (program_resolver), started and looked for through the process runner.

#include <memory>

#include "platform/apps.hpp"
#include "platform/env.hpp"
#include "platform/linux/program_table.hpp"
#include "platform/process_runner.hpp"

namespace vh::platform {

class LinuxApps final : public Apps {
public:
    LinuxApps(std::shared_ptr<ProcessRunner> runner, std::shared_ptr<const Env> env,
              ProgramTable table = default_program_table());

    bool resolves(std::string_view program) override;

    // The resolved argv started detached. A program of the table or of a desktop entry needs a
    // display: without DISPLAY and WAYLAND_DISPLAY it fails with "cannot open display: DISPLAY
    // is not set" and nothing starts.
    Result<Pid> start(std::string_view program) override;

    // Resolved and refused as start is; the arguments follow the resolved argv.
    Result<void> start_with(std::string_view program,
                            const std::vector<std::string>& args) override;

    // From the runner: the child's exit code when it has ended, else whether it lives.
    Result<void> check_started(Pid pid) override;

    // True when a listed process matches one of the image's Linux names; a process list that
    // cannot be read answers false.
    bool is_running(std::string_view image) override;

    // The listed processes of the current user, other than this program, that match one of
    // the image's Linux names; the error is the process list's.
    Result<std::vector<Pid>> processes(std::string_view image) override;

    // kill_pid on each of processes(image) not spared. A kill that fails matters only when
    // nothing at all could be ended: then its error is the answer.
    Result<int> kill_except(std::string_view image, std::span<const Pid> spared) override;

    const ProgramTable& table() const noexcept { return table_; }

private:
    Result<Pid> spawn(std::string_view program, const std::vector<std::string>& args);

    std::shared_ptr<ProcessRunner> runner_;
    std::shared_ptr<const Env> env_;
    ProgramTable table_;
};

}  // namespace vh::platform
