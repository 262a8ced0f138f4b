#pragma once
// Starting programs and opening things with the user's default handlers. Every call hands its
// name, target or path to the system as one argument, never to a shell, and returns as soon as
// the child is started: nothing waits for it, and its exit is reaped out of sight.

#include <string_view>

#include "core/result.hpp"

namespace vh::platform {

class Launcher {
public:
    virtual ~Launcher() = default;

    // Starts an installed program by its name ("notepad", "gnome-calculator"), found the way the
    // system finds programs, with no arguments. The error is the system's text when the program
    // cannot be started.
    virtual Result<void> start_program(std::string_view name) = 0;

    // Opens a web address, file or folder with the handler the user chose for it.
    virtual Result<void> open(std::string_view target) = 0;

    // Shows the file or folder in the file manager, selected where the file manager can select.
    virtual Result<void> reveal(std::string_view path) = 0;
};

}  // namespace vh::platform
