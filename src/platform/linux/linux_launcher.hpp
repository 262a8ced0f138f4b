#pragma once
// Opening and revealing on Linux. A target that names an application of the program table
// starts that application (as the Windows shell finds registered applications by name); any
// other target goes to xdg-open as its single argument. Revealing asks the file manager over
// D-Bus to show the item, and opens the parent folder when that fails.

#include <memory>
#include <string>

#include "platform/apps.hpp"
#include "platform/launcher.hpp"
#include "platform/linux/program_table.hpp"
#include "platform/process_runner.hpp"

namespace vh::platform {

class LinuxLauncher final : public Launcher {
public:
    LinuxLauncher(std::shared_ptr<ProcessRunner> runner, std::shared_ptr<Apps> apps,
                  ProgramTable table = default_program_table());

    // A Linux program by its own name, looked up on PATH by the runner, started detached.
    Result<void> start_program(std::string_view name) override;
    Result<void> open(std::string_view target) override;
    Result<void> reveal(std::string_view path) override;

private:
    Result<void> xdg_open(std::string target);

    std::shared_ptr<ProcessRunner> runner_;
    std::shared_ptr<Apps> apps_;
    ProgramTable table_;
};

// "file://" and the absolute path, every byte outside A-Z a-z 0-9 - . _ ~ / written as %XX,
// so that no comma or blank can split the D-Bus array argument.
std::string file_uri(std::string_view absolute_path);

}  // namespace vh::platform
