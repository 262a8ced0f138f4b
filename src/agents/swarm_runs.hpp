#pragma once
// The swarm runs under way, so that one call stops the agents of all of them: the emergency
// stop, "stop" and "cancel", and the program's exit. Each run has a stop source, whose tokens
// its agents check between their steps and before they write anything, and counts the agents
// that are still working.

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

namespace vh::agents {

class SwarmRuns {
public:
    // One run's stop source and its count of working agents.
    class Run {
    public:
        std::stop_token token() const noexcept { return stop_.get_token(); }
        // Brackets one agent's work, whatever its outcome.
        void agent_started() noexcept { working_.fetch_add(1); }
        void agent_ended() noexcept { working_.fetch_sub(1); }

    private:
        friend class SwarmRuns;
        std::stop_source stop_;
        std::atomic<std::size_t> working_{0};
    };

    // A new run, listed for as long as anyone holds it (its coordinator and its agents' jobs).
    std::shared_ptr<Run> begin();

    // Requests the stop of every run under way and returns how many of their agents were still
    // working. A run whose stop was requested before counts nothing again, so a second call
    // after the first finds 0.
    std::size_t stop_all();

private:
    std::mutex mutex_;
    std::vector<std::weak_ptr<Run>> runs_;
};

}  // namespace vh::agents
