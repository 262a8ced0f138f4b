#pragma once
// The Linux process runner: posix_spawn, pipes pumped in one poll loop, and /proc.

#include "platform/process_runner.hpp"

namespace vh::platform {

class LinuxProcessRunner final : public ProcessRunner {
public:
    Result<ProcessOutput> run(const ProcessSpec& job) override;
    Result<Pid> spawn_detached(const ProcessSpec& job) override;
    std::optional<int> wait_detached_exit(Pid pid, Seconds timeout) override;
    bool is_alive(Pid pid) override;
    Result<std::vector<ProcessInfo>> list_processes() override;
    std::optional<std::filesystem::path> image_path(Pid pid) override;
    Result<void> kill_pid(Pid pid) override;
    Result<std::size_t> kill_by_name(std::string_view image) override;
};

}  // namespace vh::platform
