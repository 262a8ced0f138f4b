// code_analyzer::search_codebase over a generated project of 2,000 source files (.rs, .py and
// .json, about 10 KiB each, 20 MiB in all) spread over 40 folders, beside a node_modules folder
// of the same size that the search must skip. Targets, warm cache:
// - a query with no hit (the whole tree is read): under 500 ms median;
// - a query found in every file (the search stops at 50 hits): under 20 ms median.
// Peak memory must grow with the largest file, not with the tree: each case reports
// "peak_growth_MiB", the rise of the process's peak resident set during one search (freed heap
// is handed back and the peak reset through /proc/self/clear_refs before it), and the
// "no_hit_large_file" case adds one 8 MiB file to the tree to show the growth follows it.
//
// With VH_BENCH_SMALL set only the 200-file tree is registered (the CI run).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "bench_support.hpp"
#include "intelligence/code_analyzer.hpp"
#include "platform/files.hpp"

namespace {

namespace fs = std::filesystem;
using vh::intelligence::code_analyzer::search_codebase;

constexpr std::int64_t kFilesPerFolder = 50;
constexpr std::size_t kFileBytes = 10 * 1024;
constexpr const char* kEverywhere = "shared_marker";
constexpr const char* kNowhere = "qzxv_absent_token";

void write_bytes(const fs::path& file, const std::string& bytes) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!stream.flush()) throw std::runtime_error("cannot write " + file.string());
}

// About kFileBytes of source-like ASCII; the marker sits on line 5, once.
std::string file_body(std::int64_t index) {
    std::string body;
    for (int line = 0; body.size() < kFileBytes; ++line) {
        if (line == 5) {
            body += "    let value = shared_marker(" + std::to_string(index) + ");\n";
        } else {
            body += "    fn helper_" + std::to_string(line) + "(input: &str) -> usize { input" +
                    ".len() * " + std::to_string(index % 97) + " }\n";
        }
    }
    return body;
}

// `files` source files under root/src/dNN, and as many under root/node_modules/pkgNN.
void build_tree(const fs::path& root, std::int64_t files) {
    const char* extensions[] = {".rs", ".py", ".json"};
    for (const char* top : {"src", "node_modules"}) {
        for (std::int64_t i = 0; i < files; ++i) {
            const fs::path folder = root / top / ("d" + std::to_string(i / kFilesPerFolder));
            if (i % kFilesPerFolder == 0) fs::create_directories(folder);
            write_bytes(folder / ("f" + std::to_string(i) + extensions[i % 3]), file_body(i));
        }
    }
}

struct Tree {
    vh::platform::TempDir dir;
};

// One tree per (file count, large file) pair, built on first use and kept for the run.
const fs::path& tree_for(std::int64_t files, bool large_file) {
    static std::map<std::pair<std::int64_t, bool>, std::unique_ptr<Tree>> trees;
    auto& slot = trees[{files, large_file}];
    if (!slot) {
        auto dir = vh::platform::make_private_temp_dir("vh-code-search-bench-");
        if (!dir) throw std::runtime_error(dir.error());
        slot = std::make_unique<Tree>(Tree{std::move(*dir)});
        build_tree(slot->dir.path(), files);
        if (large_file) {
            std::string big;
            while (big.size() < 8 * 1024 * 1024) big += file_body(7);
            write_bytes(slot->dir.path() / "src" / "big.rs", big);
        }
    }
    return slot->dir.path();
}

std::optional<std::int64_t> status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stoll(line.substr(prefix.size()));
    }
    return std::nullopt;
}

// Resets the peak resident set to the current one; false when the kernel does not allow it.
bool reset_peak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

void run_search(benchmark::State& state, const char* query, bool large_file) {
    const std::string root = tree_for(state.range(0), large_file).string();
    search_codebase(root, query);  // warm the cache
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = search_codebase(root, query).size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
    malloc_trim(0);  // hand freed heap pages back, so earlier searches do not hide the growth
    if (reset_peak()) {
        const auto before = status_kib("VmRSS");
        search_codebase(root, query);
        const auto peak = status_kib("VmHWM");
        if (before && peak) {
            state.counters["peak_growth_MiB"] = static_cast<double>(*peak - *before) / 1024.0;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        const auto files = vh::bench::sizes(200, 2000);
        auto add = [&](const char* name, const char* query, bool large_file) {
            auto* bench = benchmark::RegisterBenchmark(
                name, [query, large_file](benchmark::State& state) {
                    run_search(state, query, large_file);
                });
            for (const auto count : files) bench->Arg(count);
            vh::bench::report_median(bench);
        };
        add("search_codebase/no_hit", kNowhere, false);
        add("search_codebase/hit_in_every_file", kEverywhere, false);
        add("search_codebase/no_hit_large_file", kNowhere, true);
    });
}
