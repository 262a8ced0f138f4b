#pragma once
// Applications on Linux: a Windows program or image name goes through the program table to
// the Linux programs that stand in for it, started and looked for through the process runner.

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

    // The first of the row's programs found on PATH (read through Env), started detached with
    // its absolute path and no arguments. A name outside the table, or none of whose programs
    // is found, fails with "No such file or directory (os error 2)".
    Result<void> start(std::string_view program) override;

    // True when a listed process matches one of the image's Linux names; a process list that
    // cannot be read answers false.
    bool is_running(std::string_view image) override;

    // The sum of kill_by_name over the image's Linux names (the user's own processes only,
    // never this program).
    Result<int> kill(std::string_view image) override;

    const ProgramTable& table() const noexcept { return table_; }

private:
    std::shared_ptr<ProcessRunner> runner_;
    std::shared_ptr<const Env> env_;
    ProgramTable table_;
};

}  // namespace vh::platform
