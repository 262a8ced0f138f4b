#pragma once
// Sleep, restart, shut-down and session lock. The core names the operation; the backend picks
// the system's own command for it.

#include "core/result.hpp"

namespace vh::platform {

enum class PowerOp {
    Suspend,       // sleep now
    LockFallback,  // lock the session by command, for when lock_session() could not
    Restart,       // restart now, without delay
    Shutdown,      // power off now, without delay
};

class Power {
public:
    virtual ~Power() = default;

    // Runs the operation's command and waits for it to end. The value is the command's exit code
    // (callers decide what a non-zero code means); the error is the system's text when the
    // command could not be started.
    virtual Result<int> run(PowerOp op) = 0;

    // Locks the user's session directly; false when the system refused or has no such service.
    virtual bool lock_session() = 0;
};

}  // namespace vh::platform
