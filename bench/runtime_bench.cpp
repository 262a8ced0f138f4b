// How long an empty spawned task waits: from the spawn() call until the task starts on a
// worker of the process's run time. Each iteration waits for its task before the next, so the
// worker is idle at every call, as it usually is when a voice turn starts work.
//
// There is one size only, so VH_BENCH_SMALL changes nothing here.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "rt/spawn.hpp"

namespace {

using SteadyClock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Spawns an empty task and waits for it; returns how long it took to start.
std::chrono::duration<double> spawn_and_wait(vh::rt::Runtime& rt) {
    std::atomic<bool> ran{false};
    SteadyClock::time_point started;
    const SteadyClock::time_point called = SteadyClock::now();
    vh::rt::spawn(rt, [&] {
        started = SteadyClock::now();
        ran.store(true, std::memory_order_release);
    });
    while (!ran.load(std::memory_order_acquire)) {
    }
    return started - called;
}

void BM_SpawnEmptyTaskUntilItRuns(benchmark::State& state) {
    vh::rt::Runtime& rt = vh::rt::runtime();
    spawn_and_wait(rt);  // the first use makes the pools and starts their threads
    std::vector<double> waits_us;
    for (auto _ : state) {
        const std::chrono::duration<double> waited = spawn_and_wait(rt);
        state.SetIterationTime(waited.count());
        waits_us.push_back(waited.count() * 1e6);
    }
    state.counters["median_us"] = median(std::move(waits_us));
}
BENCHMARK(BM_SpawnEmptyTaskUntilItRuns)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
