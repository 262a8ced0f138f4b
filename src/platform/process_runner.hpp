#pragma once
// Child programs: run one and collect its output, start one that lives on its own, read the
// process table and end processes. Programs always get an argv array, never a shell line.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace vh::platform {

using Pid = std::int64_t;
using Seconds = std::chrono::duration<double>;

// run()'s error for a run that a stop request ended (or never started).
inline constexpr std::string_view kCancelledRun = "cancelled";

struct ProcessSpec {
    // A path, or a bare name looked up on the effective PATH (the override's, else the
    // process's). The current folder is never searched.
    std::string program;
    std::vector<std::string> args{};
    // Bytes written to the child's stdin, which is then closed; absent means /dev/null.
    std::optional<std::string> stdin_data{};
    std::optional<std::filesystem::path> cwd{};
    // Changes to the inherited environment: a value sets the variable, nullopt removes it.
    std::map<std::string, std::optional<std::string>> env{};
    // When it passes, the child's process group gets SIGTERM, then SIGKILL 2 s later.
    std::optional<Seconds> timeout{};
    // A stop request ends the child's process group at once (SIGTERM, then SIGKILL 2 s later)
    // and reaps it, and run() answers "cancelled"; a stop requested before the start starts
    // nothing.
    std::stop_token stop{};
};

struct ProcessOutput {
    // The exit status; 128 + the signal number when a signal ended the child.
    int exit_code = 0;
    std::optional<int> signal{};
    // Raw bytes, as the child wrote them.
    std::string out{};
    std::string err{};
};

struct ProcessInfo {
    Pid pid = 0;
    std::uint32_t uid = 0;
    // The kernel's short name: the executable's base name cut to 15 bytes.
    std::string comm{};
    // The executable's path, when it can be read.
    std::optional<std::filesystem::path> exe{};
    // The first command-line argument, when the process has one.
    std::optional<std::string> argv0{};
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;

    // Runs the program to its end and returns what it wrote. The error is the system's text
    // alone ("No such file or directory (os error 2)") when it cannot start, or
    // "timed out after <seconds> seconds", or "cancelled" (see ProcessSpec::stop).
    virtual Result<ProcessOutput> run(const ProcessSpec& job) = 0;

    // Starts the program with /dev/null for stdin, stdout and stderr, in a session of its own,
    // and returns at once; its exit is reaped out of sight.
    virtual Result<Pid> spawn_detached(const ProcessSpec& job) = 0;

    // Waits up to the time-out for a child started by spawn_detached to end, and gives its exit
    // code (128 + the signal number when a signal ended it); absent while it still runs, and
    // for a pid this runner did not start detached.
    virtual std::optional<int> wait_detached_exit(Pid pid, Seconds timeout) = 0;

    // Whether the process lives (a zombie does not).
    virtual bool is_alive(Pid pid) = 0;

    // The live processes (zombies left out).
    virtual Result<std::vector<ProcessInfo>> list_processes() = 0;

    // The executable of a process, when it can be read.
    virtual std::optional<std::filesystem::path> image_path(Pid pid) = 0;

    // Ends the process at once.
    virtual Result<void> kill_pid(Pid pid) = 0;

    // Ends every process of the current user whose name matches the image name (see
    // image_name_matches), never the program itself, and returns how many were ended.
    virtual Result<std::size_t> kill_by_name(std::string_view image) = 0;
};

// Whether a Windows-style image name ("notepad.exe") names the process. The match ignores case
// and a trailing ".exe", and compares against comm (on its first 15 bytes, as the kernel cuts
// it), the base name of exe, or the base name of argv0.
bool image_name_matches(std::string_view image, const ProcessInfo& process);

}  // namespace vh::platform
