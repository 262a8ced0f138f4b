#pragma once
// Reaping of detached children: each gets a small thread that waits on its pid alone, so it
// never lingers as a zombie and no other child's exit status is ever taken. The exit codes of
// the most recent detached children are kept, so that a caller can learn how a start ended.

#include <sys/types.h>

#include <chrono>
#include <optional>

#include "core/result.hpp"

namespace vh::platform::linux_impl {

// Starts the waiting thread; the error is the system's text when no thread could be made.
Result<void> reap_in_background(pid_t pid);

// Waits up to the time-out for a child handed to reap_in_background to end; its exit code
// (128 + the signal number for a signal), or absent while it runs or when it is not such a
// child (or one ended so long ago that its code is no longer kept).
std::optional<int> wait_for_detached_exit(pid_t pid, std::chrono::steady_clock::duration timeout);

// Waits for the child and returns its raw wait status, retrying on EINTR; -1 on failure.
int wait_for_child(pid_t pid);

}  // namespace vh::platform::linux_impl
