#pragma once
// The process table as /proc shows it.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "core/result.hpp"
#include "platform/process_runner.hpp"

namespace vh::platform::linux_impl {

// Every live process; zombies and processes that vanish while being read are left out.
Result<std::vector<ProcessInfo>> read_process_table();

// One live process, or nothing when it is gone or a zombie.
std::optional<ProcessInfo> read_process(pid_t pid);

// The target of /proc/<pid>/exe, without the " (deleted)" mark of a replaced file.
std::optional<std::filesystem::path> read_exe_link(pid_t pid);

}  // namespace vh::platform::linux_impl
