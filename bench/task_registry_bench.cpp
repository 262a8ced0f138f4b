// register_affected_file on one task: 20,000 distinct paths, then the same 20,000 again (each a
// repeat to be ignored). The repeat test is a hash lookup, so the whole run grows linearly where
// a scan of the list would grow with the square. Target: under 20 ms for all 40,000 calls.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "control/task_manager.hpp"
#include "diag/diag.hpp"
#include "bench_support.hpp"

namespace {

void BM_AffectedFiles(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < count; ++i) {
        paths.push_back("/home/user/Downloads/file_" + std::to_string(i) + ".bin");
    }
    const auto previous = vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
    for (auto _ : state) {
        vh::control::TaskManager tasks;
        tasks.register_task("clean", "Clean Downloads Folder", vh::control::Priority::P2, 0);
        for (int round = 0; round < 2; ++round) {
            for (const std::string& path : paths) tasks.register_affected_file("clean", path);
        }
        benchmark::DoNotOptimize(tasks.get_task_snapshots());
    }
    vh::diag::set_sink(previous);
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        auto* bench = benchmark::RegisterBenchmark("BM_AffectedFiles", BM_AffectedFiles);
        for (const auto size : vh::bench::sizes(2000, 20000)) bench->Arg(size);
        vh::bench::report_median(bench);
    });
}
