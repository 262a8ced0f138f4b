#pragma once
// The run time: two thread pools. The workers run short tasks and timer callbacks; the blocking
// pool runs jobs that wait on something (a child process, a download, a lock held elsewhere),
// so a waiting job never holds up a worker. The process uses one Runtime, runtime(); tests may
// build their own with other sizes.

#include <atomic>
#include <cstddef>

#include <asio/thread_pool.hpp>

namespace vh::rt {

class Runtime {
public:
    using Executor = asio::thread_pool::executor_type;

    static constexpr std::size_t kBlockingThreads = 32;

    // max(4, hardware_concurrency()).
    static std::size_t default_worker_threads();

    // The process's sizes: default_worker_threads() workers, kBlockingThreads blocking threads.
    Runtime();
    // Each size is at least 1.
    Runtime(std::size_t worker_threads, std::size_t blocking_threads);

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
    Executor blocking_executor() noexcept { return blocking_.get_executor(); }

    std::size_t worker_threads() const noexcept { return worker_threads_; }
    std::size_t blocking_threads() const noexcept { return blocking_threads_; }

private:
    std::size_t worker_threads_;
    std::size_t blocking_threads_;
    asio::thread_pool workers_;
    asio::thread_pool blocking_;
    std::atomic<bool> stopped_{false};
};

// The process-wide run time, created on first use and never destroyed, so no pool is torn
// down under tasks still running at exit.
Runtime& runtime();

}  // namespace vh::rt
