// code_analyzer::search_codebase over a generated project of 2,000 source files (.rs, .py and
// .json, about 10 KiB each, 20 MiB in all) spread over 40 folders, beside a node_modules folder
// of the same size that the search must skip. Targets, warm cache:
// - a query with no hit (the whole tree is read): under 500 ms median;
// - a query found in every file (the search stops at 50 hits): under 20 ms median;
// - a query with no hit in a folder holding one 256 MiB .json file: peak growth of the resident
//   set under 8 MiB (files are read in blocks), and a time under twice that of reading the same
//   file with a plain read loop ("plain_read/large_json", the comparison case).
// Each search case reports "peak_growth_MiB", the rise of the process's peak resident set during
// one search (freed heap is handed back and the peak reset through /proc/self/clear_refs before
// it).
//
// With VH_BENCH_SMALL set only the 200-file tree and an 8 MiB file are registered (the CI run).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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

vh::platform::TempDir make_dir() {
    auto dir = vh::platform::make_private_temp_dir("vh-code-search-bench-");
    if (!dir) throw std::runtime_error(dir.error());
    return std::move(*dir);
}

// One tree per file count, built on first use and kept for the run.
const fs::path& tree_for(std::int64_t files) {
    static std::map<std::int64_t, std::unique_ptr<Tree>> trees;
    auto& slot = trees[files];
    if (!slot) {
        slot = std::make_unique<Tree>(Tree{make_dir()});
        build_tree(slot->dir.path(), files);
    }
    return slot->dir.path();
}

// A folder holding one .json file of `mib` MiB: short JSON lines, written block by block.
const fs::path& large_json_folder(std::int64_t mib) {
    static std::map<std::int64_t, std::unique_ptr<Tree>> folders;
    auto& slot = folders[mib];
    if (!slot) {
        slot = std::make_unique<Tree>(Tree{make_dir()});
        std::string block;
        for (int i = 0; block.size() < 1024 * 1024 - 128; ++i) {
            block += "  {\"id\": " + std::to_string(i) +
                     ", \"name\": \"record\", \"tags\": [\"alpha\", \"beta\"], \"ok\": true},\n";
        }
        block.resize(1024 * 1024, ' ');
        block.back() = '\n';
        std::ofstream stream(slot->dir.path() / "large.json", std::ios::binary | std::ios::trunc);
        for (std::int64_t i = 0; i < mib; ++i) {
            stream.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        if (!stream.flush()) throw std::runtime_error("cannot write the large file");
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

// The peak growth of the resident set while `work` runs once.
template <class Work>
void report_peak_growth(benchmark::State& state, Work&& work) {
    malloc_trim(0);  // hand freed heap pages back, so earlier runs do not hide the growth
    if (!reset_peak()) return;
    const auto before = status_kib("VmRSS");
    work();
    const auto peak = status_kib("VmHWM");
    if (before && peak) {
        state.counters["peak_growth_MiB"] = static_cast<double>(*peak - *before) / 1024.0;
    }
}

void run_search(benchmark::State& state, const std::string& root, const char* query) {
    search_codebase(root, query);  // warm the cache
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = search_codebase(root, query).size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
    report_peak_growth(state, [&] { search_codebase(root, query); });
}

// The comparison: the same file read in the search's block size and thrown away.
std::size_t plain_read(const fs::path& file) {
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    if (stream == nullptr) throw std::runtime_error("cannot open " + file.string());
    static std::vector<char> block(64 * 1024);
    std::size_t total = 0;
    for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), stream)) > 0;) {
        total += got;
    }
    std::fclose(stream);
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        const auto files = vh::bench::sizes(200, 2000);
        auto add_tree = [&](const char* name, const char* query) {
            auto* bench = benchmark::RegisterBenchmark(name, [query](benchmark::State& state) {
                run_search(state, tree_for(state.range(0)).string(), query);
            });
            for (const auto count : files) bench->Arg(count);
            vh::bench::report_median(bench);
        };
        add_tree("search_codebase/no_hit", kNowhere);
        add_tree("search_codebase/hit_in_every_file", kEverywhere);

        const auto mib = vh::bench::sizes(8, 256);
        auto* large = benchmark::RegisterBenchmark(
            "search_codebase/no_hit_large_json", [](benchmark::State& state) {
                run_search(state, large_json_folder(state.range(0)).string(), kNowhere);
            });
        auto* read = benchmark::RegisterBenchmark(
            "plain_read/large_json", [](benchmark::State& state) {
                const fs::path file = large_json_folder(state.range(0)) / "large.json";
                plain_read(file);  // warm the cache
                for (auto _ : state) benchmark::DoNotOptimize(plain_read(file));
            });
        for (auto* bench : {large, read}) {
            for (const auto size : mib) bench->Arg(size);
            vh::bench::report_median(bench);
        }
    });
}
