#pragma once
// Starting work on the run time's pools.
//
// spawn(fn) runs fn on a worker and forgets it; an exception is reported as one line. Only for
// short work: nothing spawned here may wait (on a model, a child process, a pause).
// spawn_waiting(fn) runs fn on the blocking pool and forgets it, for work that waits and that
// nobody waits for; an exception is reported as one line.
// All three count the work in Runtime::in_flight() until it has run (or been dropped).
// spawn_blocking(fn) runs fn on the blocking pool and hands back a future of its JobResult.
// The future comes from a std::promise, never std::async, so dropping it never blocks:
// abandoned work runs on and its result is dropped.
//
// Each takes an optional Runtime first; without one the process-wide runtime() is used.

#include <future>
#include <utility>

#include <asio/post.hpp>

#include "rt/catch_all.hpp"
#include "rt/runtime.hpp"

namespace vh::rt {

template <std::invocable Fn>
void spawn(Runtime& on, Fn fn) {
    asio::post(on.worker_executor(),
               [fn = std::move(fn), token = Runtime::WorkToken(on)]() mutable { run_guarded(fn); });
}

template <std::invocable Fn>
void spawn(Fn fn) {
    spawn(runtime(), std::move(fn));
}

template <std::invocable Fn>
void spawn_waiting(Runtime& on, Fn fn) {
    on.post_blocking(
        [fn = std::move(fn), token = Runtime::WorkToken(on)]() mutable { run_guarded(fn); });
}

template <std::invocable Fn>
void spawn_waiting(Fn fn) {
    spawn_waiting(runtime(), std::move(fn));
}

template <std::invocable Fn>
std::future<JobResult<Fn>> spawn_blocking(Runtime& on, Fn fn) {
    std::promise<JobResult<Fn>> promise;
    std::future<JobResult<Fn>> future = promise.get_future();
    on.post_blocking([promise = std::move(promise), fn = std::move(fn),
                      token = Runtime::WorkToken(on)]() mutable {
        promise.set_value(run_catching(fn));
    });
    return future;
}

template <std::invocable Fn>
std::future<JobResult<Fn>> spawn_blocking(Fn fn) {
    return spawn_blocking(runtime(), std::move(fn));
}

}  // namespace vh::rt
