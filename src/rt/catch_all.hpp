#pragma once
// The catch-all around every entry the run time starts: tasks, periodic passes, timer callbacks,
// blocking jobs and thread bodies. An exception that escaped a thread would end the whole
// program; here it ends only its task. Fire-and-forget entries report it as one line,
// "Runtime: task failed: <what()>"; entries with a caller waiting on them return the text
// "task failed: <what()>" as an error instead.

#include <concepts>
#include <exception>
#include <string>
#include <type_traits>

#include "core/result.hpp"

namespace vh::rt {

// "task failed: <what()>", or "task failed: unknown exception" for anything that is not a
// std::exception (and for a null pointer).
std::string failure_text(std::exception_ptr error);

// Writes "Runtime: " + failure_text(error) on diag::err.
void report_failure(std::exception_ptr error) noexcept;

// Runs fn; an exception it throws is reported as one line and goes no further.
template <std::invocable Fn>
void run_guarded(Fn& fn) noexcept {
    try {
        fn();
    } catch (...) {
        report_failure(std::current_exception());
    }
}

namespace detail {

template <class T>
struct FlatResult {
    using type = Result<T>;
};
template <class U>
struct FlatResult<Result<U>> {
    using type = Result<U>;
};

}  // namespace detail

// What a job's caller receives: Result<T> for a job returning T, Result<void> for a void job,
// and the job's own Result<U> unchanged (never a Result of a Result).
template <class Fn>
using JobResult =
    typename detail::FlatResult<std::remove_cvref_t<std::invoke_result_t<Fn&>>>::type;

// Runs fn and returns its outcome; an exception becomes the error failure_text(...).
template <std::invocable Fn>
JobResult<Fn> run_catching(Fn& fn) {
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Fn&>>) {
            fn();
            return ok();
        } else {
            return JobResult<Fn>(fn());
        }
    } catch (...) {
        return err(failure_text(std::current_exception()));
    }
}

}  // namespace vh::rt
