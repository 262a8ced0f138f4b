#pragma once
// Opening and revealing on Linux. A target goes to xdg-open as its single argument; one that
// starts with "-" would read as an option and is refused without running anything. xdg-open is
// given a moment to fail: when it ends with a non-zero code within the settle time, the open
// fails with xdg-open's own text for that code; still running (it may wait for the program it
// started) or ended cleanly counts as opened. Revealing asks the file manager over D-Bus to
// show the item, and opens the parent folder when that fails.

#include <memory>
#include <string>

#include "platform/launcher.hpp"
#include "platform/process_runner.hpp"

namespace vh::platform {

class LinuxLauncher final : public Launcher {
public:
    explicit LinuxLauncher(std::shared_ptr<ProcessRunner> runner,
                           Seconds open_settle = kOpenSettle);

    // How long xdg-open is given to fail.
    static constexpr Seconds kOpenSettle{1.0};

    // A Linux program by its own name, looked up on PATH by the runner, started detached.
    Result<void> start_program(std::string_view name) override;
    Result<void> open(std::string_view target) override;
    Result<void> reveal(std::string_view path) override;

private:
    Result<void> xdg_open(std::string target);

    std::shared_ptr<ProcessRunner> runner_;
    Seconds open_settle_;
};

// xdg-open's own description of its exit code ("xdg-open: The action failed (exit code 4)").
std::string xdg_open_error(int exit_code);

// "file://" and the absolute path, every byte outside A-Z a-z 0-9 - . _ ~ / written as %XX,
// so that no comma or blank can split the D-Bus array argument.
std::string file_uri(std::string_view absolute_path);

}  // namespace vh::platform
