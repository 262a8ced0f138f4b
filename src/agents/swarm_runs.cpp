#include "agents/swarm_runs.hpp"

#include <algorithm>

namespace vh::agents {

std::shared_ptr<SwarmRuns::Run> SwarmRuns::begin() {
    auto run = std::make_shared<Run>();
    std::lock_guard lock(mutex_);
    std::erase_if(runs_, [](const std::weak_ptr<Run>& listed) { return listed.expired(); });
    runs_.push_back(run);
    return run;
}

std::size_t SwarmRuns::stop_all() {
    std::vector<std::shared_ptr<Run>> under_way;
    {
        std::lock_guard lock(mutex_);
        for (const std::weak_ptr<Run>& listed : runs_) {
            if (auto run = listed.lock()) under_way.push_back(std::move(run));
        }
    }
    // Outside the lock: a stop request runs the callbacks registered on the tokens.
    std::size_t stopped = 0;
    for (const std::shared_ptr<Run>& run : under_way) {
        const std::size_t working = run->working_.load();
        if (run->stop_.request_stop()) stopped += working;
    }
    return stopped;
}

}  // namespace vh::agents
