#include "rt/blocking_pool.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "diag/diag.hpp"
#include "rt/catch_all.hpp"

namespace vh::rt {

struct BlockingPool::State {
    State(std::size_t most, std::chrono::milliseconds linger) : bound(most), idle_limit(linger) {}

    const std::size_t bound;
    const std::chrono::milliseconds idle_limit;
    mutable std::mutex mutex;
    std::condition_variable work;   // idle threads wait here for a job
    std::condition_variable ended;  // the destructor waits here for the last thread
    std::deque<Job> jobs;
    std::size_t live = 0;
    std::size_t idle = 0;
    bool stopped = false;
};

namespace {

using State = BlockingPool::State;
using Job = BlockingPool::Job;

// Takes jobs until the pool stops or no job comes within the idle limit.
void serve(const std::shared_ptr<State>& state) {
    std::unique_lock<std::mutex> lock(state->mutex);
    while (true) {
        if (state->jobs.empty() && !state->stopped) {
            ++state->idle;
            const bool woken = state->work.wait_for(lock, state->idle_limit, [&] {
                return !state->jobs.empty() || state->stopped;
            });
            --state->idle;
            if (!woken) break;
        }
        if (state->stopped) break;
        Job job = std::move(state->jobs.front());
        state->jobs.pop_front();
        lock.unlock();
        run_guarded(job);
        job = nullptr;  // whatever the job holds goes before the next one starts
        lock.lock();
    }
    --state->live;
    if (state->live == 0) state->ended.notify_all();
}

}  // namespace

BlockingPool::BlockingPool(std::size_t bound, std::chrono::milliseconds idle_limit)
    : state_(std::make_shared<State>(std::max<std::size_t>(1, bound), idle_limit)) {}

BlockingPool::~BlockingPool() {
    stop();
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->ended.wait(lock, [&] { return state_->live == 0; });
}

void BlockingPool::post(Job job) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    if (state_->stopped) {
        lock.unlock();
        return;  // the job is destroyed here, unrun
    }
    state_->jobs.push_back(std::move(job));
    // Every idle thread takes one queued job; only a job beyond them needs a thread of its own.
    if (state_->jobs.size() <= state_->idle) {
        state_->work.notify_one();
        return;
    }
    if (state_->live >= state_->bound) return;  // past the bound: it waits its turn
    ++state_->live;
    try {
        std::thread([state = state_] { serve(state); }).detach();
    } catch (const std::system_error& error) {
        --state_->live;
        // The job stays queued for the next thread that frees up.
        lock.unlock();
        diag::err(std::string("Runtime: could not start a blocking thread: ") + error.what());
    }
}

void BlockingPool::stop() noexcept {
    std::deque<Job> dropped;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopped = true;
        dropped.swap(state_->jobs);
    }
    state_->work.notify_all();
    // dropped goes here, outside the lock: a job's destructor may post again.
}

std::size_t BlockingPool::bound() const noexcept { return state_->bound; }

std::size_t BlockingPool::live_threads() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->live;
}

std::size_t BlockingPool::idle_threads() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->idle;
}

std::size_t BlockingPool::queued_jobs() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->jobs.size();
}

}  // namespace vh::rt
