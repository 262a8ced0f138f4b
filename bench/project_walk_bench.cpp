// code_analyzer::list_project_files and read_structure over a generated project of 200,000
// empty files in 2,000 folders (src/dNNNN/fNNN.rs), beside a node_modules tree of the same size
// that both walks skip. Targets, warm cache: under 1 s median each, and the skipped tree raises
// the time by less than 10 %: each walk is measured from the project root ("with_node_modules")
// and from its src folder alone ("src_only"), which is the same walk without the skipped tree.
//
// With VH_BENCH_SMALL set only a 2,000-file tree in 20 folders is registered (the CI run).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench_support.hpp"
#include "intelligence/code_analyzer.hpp"
#include "platform/files.hpp"

namespace {

namespace fs = std::filesystem;
using vh::intelligence::code_analyzer::list_project_files;
using vh::intelligence::code_analyzer::read_structure;

constexpr std::int64_t kFilesPerFolder = 100;

struct Tree {
    vh::platform::TempDir dir;
};

// `files` empty files under root/src and as many under root/node_modules.
const fs::path& tree_for(std::int64_t files) {
    static std::map<std::int64_t, std::unique_ptr<Tree>> trees;
    auto& slot = trees[files];
    if (!slot) {
        auto dir = vh::platform::make_private_temp_dir("vh-project-walk-bench-");
        if (!dir) throw std::runtime_error(dir.error());
        slot = std::make_unique<Tree>(Tree{std::move(*dir)});
        for (const char* top : {"src", "node_modules"}) {
            for (std::int64_t i = 0; i < files; ++i) {
                const fs::path folder =
                    slot->dir.path() / top / ("d" + std::to_string(i / kFilesPerFolder));
                if (i % kFilesPerFolder == 0) fs::create_directories(folder);
                std::ofstream(folder / ("f" + std::to_string(i % kFilesPerFolder) + ".rs"));
            }
        }
    }
    return slot->dir.path();
}

template <class Walk>
void run_walk(benchmark::State& state, bool from_src, Walk walk) {
    const fs::path root = tree_for(state.range(0));
    const std::string start = (from_src ? root / "src" : root).string();
    walk(start);  // warm the cache
    std::size_t lines = 0;
    for (auto _ : state) {
        lines = walk(start).size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        const auto files = vh::bench::sizes(2000, 200000);
        auto add = [&](const char* name, bool from_src, auto walk) {
            auto* bench = benchmark::RegisterBenchmark(
                name, [from_src, walk](benchmark::State& state) {
                    run_walk(state, from_src, walk);
                });
            for (const auto count : files) bench->Arg(count);
            vh::bench::report_median(bench);
        };
        auto list = [](const std::string& root) { return list_project_files(root); };
        auto draw = [](const std::string& root) { return read_structure(root); };
        add("list_project_files/with_node_modules", false, list);
        add("list_project_files/src_only", true, list);
        add("read_structure/with_node_modules", false, draw);
        add("read_structure/src_only", true, draw);
    });
}
