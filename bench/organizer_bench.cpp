// The Downloads organizer over a folder of files with mixed extensions (six categories), with
// the real file moves on the local disk, each registered with its undo on a registry of its own, an application whose backend drops the events and the
// console sink dropped; and the file agent's count of the top-level files of a folder of many
// entries (a warm cache: the folder is listed once before timing). Targets: the organizer over
// 10,000 files under 2 s; the count over 100,000 entries under 200 ms.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "agents/automation_agent.hpp"
#include "agents/root_files.hpp"
#include "bench_support.hpp"
#include "diag/diag.hpp"
#include "dropping_backend.hpp"
#include "platform/files.hpp"
#include "platform/linux/linux_file_moves.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kExtensions[] = {"pdf", "png", "zip", "exe", "rs", "jsonl", "tar.gz", ""};

bool fill(const fs::path& folder, std::int64_t files) {
    for (std::int64_t i = 0; i < files; ++i) {
        const std::string extension = kExtensions[i % std::size(kExtensions)];
        const std::string name =
            "file-" + std::to_string(i) + (extension.empty() ? "" : "." + extension);
        std::ofstream(folder / name) << i;
    }
    return fs::exists(folder / "file-0.pdf");
}

void BM_OrganizeFolder(benchmark::State& state) {
    const std::int64_t files = state.range(0);
    vh::platform::Platform platform;
    platform.files = std::make_shared<vh::platform::LinuxFileMoves>();
    const vh::shell::AppHandle app(std::make_shared<vh::bench::DroppingBackend>(), platform, {});
    const auto previous = vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
    for (auto _ : state) {
        state.PauseTiming();
        auto made = vh::platform::make_private_temp_dir("vh-organizer-bench-");
        if (!made || !fill(made->path(), files)) {
            state.SkipWithError("cannot fill the folder");
            break;
        }
        std::optional<vh::platform::TempDir> dir(std::move(*made));
        const vh::agents::automation_agent::OrganizerServices services{
            dir->path(), std::make_shared<vh::control::TaskManager>()};
        state.ResumeTiming();
        const auto outcome = vh::agents::automation_agent::AutomationAgent::run(
            app, "organize my downloads", services);
        state.PauseTiming();
        if (!outcome) state.SkipWithError(outcome.error().c_str());
        dir.reset();  // the folder is removed outside the timing
        state.ResumeTiming();
    }
    vh::diag::set_sink(previous);
}

void BM_CountRootFiles(benchmark::State& state) {
    auto dir = vh::platform::make_private_temp_dir("vh-count-bench-");
    if (!dir || !fill(dir->path(), state.range(0))) {
        state.SkipWithError("cannot fill the folder");
        return;
    }
    benchmark::DoNotOptimize(vh::agents::count_root_files(dir->path()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(vh::agents::count_root_files(dir->path()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        auto* organize = benchmark::RegisterBenchmark("BM_OrganizeFolder", BM_OrganizeFolder);
        for (const auto size : vh::bench::sizes(500, 10'000)) organize->Arg(size);
        vh::bench::report_median(organize);
        auto* count = benchmark::RegisterBenchmark("BM_CountRootFiles", BM_CountRootFiles);
        for (const auto size : vh::bench::sizes(1'000, 100'000)) count->Arg(size);
        vh::bench::report_median(count);
    });
}
