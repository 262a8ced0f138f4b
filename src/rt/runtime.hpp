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

    // The work spawned on this run time (spawn.hpp) that has not finished yet. An orderly end
    // of the program waits for it to reach zero; periodic tasks and work posted to the pools
    // directly are not counted.
    std::size_t in_flight() const noexcept { return in_flight_.load(); }

    std::size_t worker_threads() const noexcept { return worker_threads_; }
    std::size_t blocking_threads() const noexcept { return blocking_threads_; }

private:
    std::size_t worker_threads_;
    std::size_t blocking_threads_;
    asio::thread_pool workers_;
    asio::thread_pool blocking_;
    std::atomic<bool> stopped_{false};
    std::atomic<std::size_t> in_flight_{0};
};

// The process-wide run time, created on first use and never destroyed, so no pool is torn
// down under tasks still running at exit.
Runtime& runtime();

}  // namespace vh::rt
