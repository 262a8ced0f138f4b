#pragma once
// Applications by their Windows program and image names ("chrome", "notepad.exe"): start one,
// ask whether one runs, end one. The backend maps the names to its own programs and processes,
// so the core never names a Linux program.

#include <string_view>

#include "core/result.hpp"

namespace vh::platform {

class Apps {
public:
    virtual ~Apps() = default;

    // Starts the program detached, with no arguments, and returns at once. The error is the
    // system's text ("No such file or directory (os error 2)") when it cannot be started.
    virtual Result<void> start(std::string_view program) = 0;

    // Whether a process with this image name runs; every problem answers false.
    virtual bool is_running(std::string_view image) = 0;

    // Ends every process of the current user with this image name and returns how many ended.
    virtual Result<int> kill(std::string_view image) = 0;
};

}  // namespace vh::platform
