// safe_rename of N files in a temporary folder, then rollback_task of the task, with the console
// sink dropped. Target on local disk at 10,000 files: each phase under 2 s, and the rollback
// within 1.5 times the forward moves (both are one rename per file plus the registry's work).

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "control/task_cancellation.hpp"
#include "diag/diag.hpp"
#include "platform/files.hpp"
#include "platform/linux/linux_file_moves.hpp"
#include "bench_support.hpp"

namespace {

namespace fs = std::filesystem;

void BM_MovesThenRollback(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto previous = vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
    auto files = std::make_shared<vh::platform::LinuxFileMoves>();
    double forward_s = 0;
    double back_s = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = vh::platform::make_private_temp_dir("vh-rollback-bench-");
        if (!dir) {
            state.SkipWithError(dir.error().c_str());
            break;
        }
        std::vector<fs::path> sources;
        for (std::size_t i = 0; i < count; ++i) {
            sources.push_back(dir->path() / ("f" + std::to_string(i)));
            std::ofstream(sources.back()) << i;
        }
        fs::create_directory(dir->path() / "moved");
        vh::control::TaskManager tasks;
        tasks.register_task("t", "bench", vh::control::Priority::P2, 0);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < count; ++i) {
            (void)vh::control::safe_rename(tasks, files, "t", sources[i],
                                           dir->path() / "moved" / sources[i].filename());
        }
        const auto moved = std::chrono::steady_clock::now();
        (void)vh::control::rollback_task(tasks, "t");
        const auto back = std::chrono::steady_clock::now();
        forward_s += std::chrono::duration<double>(moved - start).count();
        back_s += std::chrono::duration<double>(back - moved).count();
    }
    vh::diag::set_sink(previous);
    const auto runs = static_cast<double>(state.iterations());
    state.counters["forward_s"] = forward_s / runs;
    state.counters["rollback_s"] = back_s / runs;
    state.counters["ratio"] = forward_s > 0 ? back_s / forward_s : 0;
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        auto* bench = benchmark::RegisterBenchmark("BM_MovesThenRollback", BM_MovesThenRollback);
        for (const auto size : vh::bench::sizes(1000, 10000)) bench->Arg(size);
        bench->Unit(benchmark::kMillisecond)->Iterations(1);
        if (!vh::bench::small_only()) bench->Repetitions(5)->ReportAggregatesOnly(true);
    });
}
