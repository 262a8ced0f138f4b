#include "rt/runtime.hpp"

#include <algorithm>
#include <thread>

#include "core/never_destroyed.hpp"

namespace vh::rt {

std::size_t Runtime::default_worker_threads() {
    return std::max<std::size_t>(4, std::thread::hardware_concurrency());
}

Runtime::Runtime() : Runtime(default_worker_threads(), kBlockingBound) {}

Runtime::Runtime(std::size_t worker_threads, std::size_t blocking_bound)
    : worker_threads_(std::max<std::size_t>(1, worker_threads)),
      workers_(worker_threads_),
      blocking_(blocking_bound, kBlockingIdle) {}

void Runtime::stop() noexcept {
    stopped_.store(true);
    blocking_.stop();
    workers_.stop();
}

Runtime::~Runtime() {
    stop();
    workers_.join();
    // The blocking pool's own destructor waits for its threads.
}

Runtime& runtime() { return never_destroyed<Runtime>(); }

}  // namespace vh::rt
