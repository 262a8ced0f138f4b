#pragma once
// Set-up shared by the benchmark programs. CTest's quick run sets VH_BENCH_SMALL, which keeps
// only the smallest size; a full run repeats each case so the median, in which the targets are
// stated, is reported.

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include <benchmark/benchmark.h>

namespace vh::bench {

inline bool small_only() { return std::getenv("VH_BENCH_SMALL") != nullptr; }

// The smallest size always; the larger one only in a full run.
inline std::vector<std::int64_t> sizes(std::int64_t small, std::int64_t large) {
    std::vector<std::int64_t> result{small};
    if (!small_only()) result.push_back(large);
    return result;
}

// The first (smallest) size always; all of them only in a full run.
inline std::vector<std::int64_t> sizes(std::initializer_list<std::int64_t> all) {
    if (small_only() && all.size() > 0) return {*all.begin()};
    return std::vector<std::int64_t>(all);
}

// Milliseconds, and nine repetitions reported as aggregates in a full run.
inline void report_median(benchmark::internal::Benchmark* bench) {
    bench->Unit(benchmark::kMillisecond);
    if (!small_only()) bench->Repetitions(9)->ReportAggregatesOnly(true);
}

// Parses the benchmark options (refusing unknown ones), registers, and runs.
template <class Register>
int run_main(int argc, char** argv, Register register_benchmarks) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    register_benchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace vh::bench
