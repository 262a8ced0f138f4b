// The Downloads clean-up over a temporary home on local disk, with the console sink dropped and
// no store (the outcome records are two inserts): N files of mixed extensions and sizes with
// 10 % "x (1).ext" re-downloads, N zero-byte files of the same mix (one size bucket, so the
// duplicate test meets every earlier name), and then rollback_task of the mixed run.
// Targets: 10,000 files under 2 s; 50,000 within 6 times the 10,000 time (linear); the
// zero-byte case within 1.5 times the mixed case; the rollback of 10,000 moves under 2 s.

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "control/task_cancellation.hpp"
#include "diag/diag.hpp"
#include "planner/downloads_cleanup.hpp"
#include "planner/goal_execution_engine.hpp"
#include "platform/fake/map_env.hpp"
#include "platform/files.hpp"
#include "platform/linux/linux_file_moves.hpp"
#include "bench_support.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kExtensions[] = {"pdf", "jpg", "mp3", "mp4", "zip", "exe", "txt",
                                       "png", "html", "bin"};

// Every tenth file is a re-download of the one before it, of the same size.
void write_downloads(const fs::path& downloads, std::size_t count, bool zero_bytes) {
    fs::create_directories(downloads);
    for (std::size_t i = 0; i < count; ++i) {
        const bool copy = i % 10 == 9;
        const std::size_t original = copy ? i - 1 : i;
        const std::string ext = kExtensions[original % std::size(kExtensions)];
        const std::string stem = "file" + std::to_string(original);
        std::ofstream file(downloads / (copy ? stem + " (1)." + ext : stem + "." + ext));
        if (!zero_bytes) file << std::string(1 + original % 200, 'x');
    }
}

void run_cleanup(benchmark::State& state, bool zero_bytes, bool roll_back) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto previous = vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
    double cleanup_s = 0;
    double rollback_s = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto home = vh::platform::make_private_temp_dir("vh-cleanup-bench-");
        if (!home) {
            state.SkipWithError(home.error().c_str());
            break;
        }
        write_downloads(home->path() / "Downloads", count, zero_bytes);
        auto env = std::make_shared<vh::platform::fake::MapEnv>();
        env->set("USERPROFILE", home->path().string());
        auto tasks = std::make_shared<vh::control::TaskManager>();
        const vh::planner::GoalExecutionEngine engine(vh::planner::GoalEngineServices{
            tasks, std::make_shared<vh::platform::LinuxFileMoves>(), nullptr, env, nullptr, {}});
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const auto report = engine.clean_downloads_workflow(nullptr);
        const auto cleaned = std::chrono::steady_clock::now();
        if (roll_back) (void)vh::control::rollback_task(*tasks, vh::planner::kCleanupTaskId);
        const auto back = std::chrono::steady_clock::now();
        if (!report) state.SkipWithError(report.error().c_str());
        cleanup_s += std::chrono::duration<double>(cleaned - start).count();
        rollback_s += std::chrono::duration<double>(back - cleaned).count();
    }
    vh::diag::set_sink(previous);
    const auto runs = static_cast<double>(state.iterations());
    state.counters["cleanup_s"] = cleanup_s / runs;
    if (roll_back) state.counters["rollback_s"] = rollback_s / runs;
}

void BM_CleanupMixed(benchmark::State& state) { run_cleanup(state, false, false); }
void BM_CleanupZeroBytes(benchmark::State& state) { run_cleanup(state, true, false); }
void BM_CleanupThenRollback(benchmark::State& state) { run_cleanup(state, false, true); }

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        const auto configure = [](benchmark::internal::Benchmark* bench) {
            bench->Unit(benchmark::kMillisecond)->Iterations(1);
            if (!vh::bench::small_only()) bench->Repetitions(5)->ReportAggregatesOnly(true);
        };
        auto* mixed = benchmark::RegisterBenchmark("BM_CleanupMixed", BM_CleanupMixed);
        for (const auto size : vh::bench::sizes({1000, 10000, 50000})) mixed->Arg(size);
        configure(mixed);
        auto* zero = benchmark::RegisterBenchmark("BM_CleanupZeroBytes", BM_CleanupZeroBytes);
        for (const auto size : vh::bench::sizes(1000, 10000)) zero->Arg(size);
        configure(zero);
        auto* undo = benchmark::RegisterBenchmark("BM_CleanupThenRollback", BM_CleanupThenRollback);
        for (const auto size : vh::bench::sizes(1000, 10000)) undo->Arg(size);
        configure(undo);
    });
}
