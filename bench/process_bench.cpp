// How long running a trivial program takes: run({"true"}) from the spawn to the reaped exit,
// with stdout and stderr captured through pipes, as every run of a helper program pays it.
// The median of the individual runs is reported as the counter median_ms.
//
// There is one size only, so VH_BENCH_SMALL changes nothing here.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/linux/process_runner.hpp"

namespace {

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void BM_RunTrueUntilReaped(benchmark::State& state) {
    vh::platform::LinuxProcessRunner runner;
    const vh::platform::ProcessSpec job{"true"};
    std::vector<double> runs_ms;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        auto output = runner.run(job);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - started;
        if (!output || output->exit_code != 0) {
            state.SkipWithError(output ? "true did not exit with 0" : output.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(output);
        runs_ms.push_back(took.count());
    }
    state.counters["median_ms"] = median(std::move(runs_ms));
}
BENCHMARK(BM_RunTrueUntilReaped)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
