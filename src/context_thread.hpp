#pragma once
// The application context is made by one call that needs a large stack: it runs on a thread of
// its own with an 8 MiB stack, which is joined at once. Both programs make their context here
// and word their own failures.

#include <cstddef>
#include <functional>

#include "core/result.hpp"
#include "shell/app_context.hpp"

namespace vh::startup {

// The application context's thread needs a large stack (8 MiB).
inline constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// The context thread's name.
inline constexpr const char* kContextThreadName = "vh-context";

using ContextFactory = std::function<Result<shell::AppContext>()>;

// Runs the factory (shell::build_context when none is given) on the named large-stack thread
// and waits for it. The outer error means the thread could not be made (the system's text) and
// the factory never ran; the inner one is the factory's own failure (an exception it threw
// becomes "task failed: <what()>").
Result<Result<shell::AppContext>> make_context_on_own_thread(const ContextFactory& factory);

}  // namespace vh::startup
