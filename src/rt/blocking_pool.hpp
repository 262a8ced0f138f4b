#pragma once
// The pool for work that waits (a model request, a child process, a pause, a lock held
// elsewhere). It starts with no thread and grows on demand: a job posted while no thread is idle
// gets a new thread, up to the pool's bound. Past the bound a job waits in first-in-first-out
// order for the next thread that finishes its job. A thread idle for the idle limit ends, so a
// burst of waiting work leaves no threads behind.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace vh::rt {

class BlockingPool {
public:
    using Job = std::function<void()>;

    // bound: at least 1.
    BlockingPool(std::size_t bound, std::chrono::milliseconds idle_limit);
    // Stops the pool and waits until every thread has ended (jobs already running finish).
    ~BlockingPool();

    BlockingPool(const BlockingPool&) = delete;
    BlockingPool& operator=(const BlockingPool&) = delete;

    // Runs job on a pool thread; an exception it throws is reported as one line. After stop()
    // the job is destroyed without running.
    void post(Job job);

    // A move-only job is kept behind a shared pointer, so it is destroyed with its wrapper
    // whether it ran or not.
    template <class Fn>
        requires(!std::is_same_v<std::decay_t<Fn>, Job>)
    void post(Fn fn) {
        auto held = std::make_shared<Fn>(std::move(fn));
        post(Job([held] { (*held)(); }));
    }

    // Drops the jobs that have not started; later posts never run. Never waits.
    void stop() noexcept;

    std::size_t bound() const noexcept;
    // Threads alive now, running a job or idle.
    std::size_t live_threads() const;
    // Threads alive and waiting for a job.
    std::size_t idle_threads() const;
    // Jobs posted and not yet taken by a thread.
    std::size_t queued_jobs() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace vh::rt
