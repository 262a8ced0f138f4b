#pragma once
// Reaping of detached children: each gets a small thread that waits on its pid alone, so it
// never lingers as a zombie and no other child's exit status is ever taken.

#include <sys/types.h>

#include "core/result.hpp"

namespace vh::platform::linux_impl {

// Starts the waiting thread; the error is the system's text when no thread could be made.
Result<void> reap_in_background(pid_t pid);

// Waits for the child and returns its raw wait status, retrying on EINTR; -1 on failure.
int wait_for_child(pid_t pid);

}  // namespace vh::platform::linux_impl
