#pragma once
// One connection to the X server shared by the window, input and capture backends. Every use
// goes through with(), which holds the connection's mutex: neither Xlib's display nor libxdo's
// handle may be used by two threads at once.
//
// Xlib reports protocol errors (a window that vanished, a capture outside the screen) through a
// process-wide handler whose default ends the program. Opening a connection installs a handler
// that records the error instead; ErrorTrap reads it back for the requests made in its scope.

#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "core/result.hpp"

#include <X11/Xlib.h>

extern "C" {
#include <xdo.h>
}

namespace vh::platform::x11 {

// Installs the recording error handler once for the whole process. Safe to call often.
void install_error_handler();

// Errors of one display from construction until failed() is asked. The caller holds the
// display's lock for the whole scope.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the server to process every request so far; true when one of them failed.
    bool failed();

private:
    Display* display_;
};

// The atom of a name, created when missing.
Atom intern(Display* display, const char* name);

class X11Connection {
public:
    // Opens the display named by DISPLAY, or the given one; an error when it cannot be opened.
    static Result<std::shared_ptr<X11Connection>> open(const char* display_name = nullptr);

    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    struct Handles {
        Display* display;
        xdo_t* xdo;
        Window root;
        int screen;
    };

    // Runs fn(const Handles&) with the connection locked and returns what it returns.
    template <class F>
    decltype(auto) with(F&& fn) {
        std::lock_guard lock(mutex_);
        return std::forward<F>(fn)(handles_);
    }

private:
    explicit X11Connection(Handles handles) : handles_(handles) {}

    std::mutex mutex_;
    Handles handles_;
};

}  // namespace vh::platform::x11
