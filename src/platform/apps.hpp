#pragma once
// Applications by the names the user says and by their Windows program and image names
// ("chrome", "notepad.exe", "calculator"): find and start one, check that a start lived, ask
// whether one runs and which processes it has, end them (all, or all but some). The backend
// maps the names to its own programs and processes, so the core never names a Linux program.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "platform/process_runner.hpp"

namespace vh::platform {

class Apps {
public:
    virtual ~Apps() = default;

    // Whether start would find a program for the name.
    virtual bool resolves(std::string_view program) = 0;

    // Finds the program the name means and starts it detached, without a shell, and answers
    // the started process's pid at once. A name that means no program fails with "No such file
    // or directory (os error 2)"; a start the system refuses fails with the system's text.
    virtual Result<Pid> start(std::string_view program) = 0;

    // Like start, with the arguments after the program's own, each one argv element as given
    // (nothing reads them as a command line). Answers once the program is started.
    virtual Result<void> start_with(std::string_view program,
                                    const std::vector<std::string>& args) = 0;

    // Whether the process a start answered lived through its settle pause: it still runs, or
    // it ended with exit code 0 (a launcher that handed its work to a running instance or to a
    // process of its own). Otherwise the error says how it ended ("exited with status 1").
    virtual Result<void> check_started(Pid pid) = 0;

    // Whether a process with this image name runs; every problem answers false.
    virtual bool is_running(std::string_view image) = 0;

    // The pids of the current user's processes with this image name, this program never among
    // them. The error says why the process list could not be read.
    virtual Result<std::vector<Pid>> processes(std::string_view image) = 0;

    // Ends every process of the current user with this image name, except this program and the
    // spared pids, and returns how many ended.
    virtual Result<int> kill_except(std::string_view image, std::span<const Pid> spared) = 0;

    // Ends every process of the current user with this image name.
    Result<int> kill(std::string_view image) { return kill_except(image, {}); }
};

}  // namespace vh::platform
