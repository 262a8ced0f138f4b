#pragma once
// Starting one child with posix_spawn: the program found on the effective PATH, the request's
// environment and folder, the given descriptors as its stdin, stdout and stderr, default signal
// dispositions and an empty signal mask.

#include <sys/types.h>

#include "platform/process_runner.hpp"

namespace vh::platform::linux_impl {

// Descriptors the child gets as 0, 1 and 2. Each must be 3 or above, so that placing one never
// overwrites another before it is placed.
struct ChildStdio {
    int in = -1;
    int out = -1;
    int err = -1;
};

enum class ChildKind {
    Attached,  // its own process group, so a time-out can end everything it started
    Detached,  // its own session, cut off from our terminal and our process group
};

struct SpawnedChild {
    pid_t pid = -1;
    int error = 0;  // errno when the child could not start
};

SpawnedChild spawn_child(const ProcessSpec& job, const ChildStdio& stdio, ChildKind kind);

}  // namespace vh::platform::linux_impl
