#pragma once
// Threads of our own, for work that fits neither pool.
//
// run_with_stack(bytes, fn) runs fn on a new joinable thread with a stack of at least `bytes`
// and waits for it; fn's outcome comes back as its JobResult (an exception becomes the error
// "task failed: <what()>"). It is for code that needs more stack than a pool thread has.
//
// start_thread(name, fn) starts a detached thread named `name` (cut to the 15 bytes the system
// keeps, on a character boundary); an exception from fn is reported as one line.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/result.hpp"
#include "rt/catch_all.hpp"

namespace vh::rt {

namespace detail {

// Runs body on a new thread with the given stack size and joins it; fails only when the
// thread cannot be made.
Result<void> run_joined(std::size_t stack_bytes, const std::function<void()>& body);

}  // namespace detail

template <std::invocable Fn>
JobResult<Fn> run_with_stack(std::size_t stack_bytes, Fn fn) {
    std::optional<JobResult<Fn>> outcome;
    const Result<void> ran =
        detail::run_joined(stack_bytes, [&] { outcome.emplace(run_catching(fn)); });
    if (!ran) return err(ran.error());
    return std::move(*outcome);
}

// The longest name a thread can carry.
inline constexpr std::size_t kThreadNameBytes = 15;

Result<void> start_thread(std::string name, std::function<void()> fn);

}  // namespace vh::rt
