#pragma once
// The run time: two thread pools. The workers run short tasks and timer callbacks, and nothing
// that waits; the blocking pool runs jobs that wait on something (a model request, a child
// process, a pause, a download, a lock held elsewhere), so a waiting job never holds up a
// worker. The blocking pool grows on demand up to its bound (kBlockingBound threads for the
// process): enough for every command, background request and launch check that waits at once
// in normal use. Past the bound a job waits, first in first out, for the next thread that
// finishes. The process uses one Runtime, runtime(); tests may build their own with other sizes.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <utility>

#include <asio/thread_pool.hpp>

#include "rt/blocking_pool.hpp"

namespace vh::rt {

class Runtime {
public:
    // Counts one piece of spawned work from its posting until it is destroyed (run or dropped).
    class WorkToken {
    public:
        explicit WorkToken(Runtime& on) noexcept : on_(&on) { on_->in_flight_.fetch_add(1); }
        WorkToken(WorkToken&& other) noexcept : on_(other.on_) { other.on_ = nullptr; }
        WorkToken(const WorkToken&) = delete;
        WorkToken& operator=(const WorkToken&) = delete;
        WorkToken& operator=(WorkToken&&) = delete;
        ~WorkToken() {
            if (on_ != nullptr) on_->in_flight_.fetch_sub(1);
        }

    private:
        Runtime* on_;
    };

    using Executor = asio::thread_pool::executor_type;

    // The most threads the blocking pool grows to, and how long one of them stays idle.
    static constexpr std::size_t kBlockingBound = 256;
    static constexpr std::chrono::milliseconds kBlockingIdle{30'000};

    // max(4, hardware_concurrency()).
    static std::size_t default_worker_threads();

    // The process's sizes: default_worker_threads() workers, a blocking pool bound at
    // kBlockingBound threads.
    Runtime();
    // Each size is at least 1.
    Runtime(std::size_t worker_threads, std::size_t blocking_bound);

    // Stops both pools and joins their threads; work not yet started is dropped.
    ~Runtime();

    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Stops both pools: work not yet started is dropped, and work posted later never runs, so
    // callers that must know check stopped() first. Threads are joined by the destructor. The
    // process-wide run time is never stopped; a run time built by a test is.
    void stop() noexcept;
    bool stopped() const noexcept { return stopped_.load(); }

    Executor worker_executor() noexcept { return workers_.get_executor(); }

    // Runs fn on the blocking pool (see BlockingPool::post).
    template <class Fn>
    void post_blocking(Fn fn) {
        blocking_.post(std::move(fn));
    }

    // The work spawned on this run time (spawn.hpp) that has not finished yet. An orderly end
    // of the program waits for it to reach zero; periodic tasks and work posted to the pools
    // directly are not counted.
    std::size_t in_flight() const noexcept { return in_flight_.load(); }

    std::size_t worker_threads() const noexcept { return worker_threads_; }
    std::size_t blocking_bound() const noexcept { return blocking_.bound(); }
    // Blocking threads alive now; jobs waiting for one (past the bound).
    std::size_t blocking_live() const { return blocking_.live_threads(); }
    std::size_t blocking_queued() const { return blocking_.queued_jobs(); }

private:
    std::size_t worker_threads_;
    asio::thread_pool workers_;
    BlockingPool blocking_;
    std::atomic<bool> stopped_{false};
    std::atomic<std::size_t> in_flight_{0};
};

// The process-wide run time, created on first use and never destroyed, so no pool is torn
// down under tasks still running at exit.
Runtime& runtime();

}  // namespace vh::rt
