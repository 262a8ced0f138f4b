// log_analyzer::parse_log on generated 1,000,000-line logs (about 100 MB) of Rust, Python and
// JavaScript: under 2 s median each, with a peak growth of the resident set under 1.5 times the
// log's size ("peak_growth_ratio"). DeveloperEngine::analyze_error over a store of 1,000
// solutions, none matching, and a 1 MB log: under 300 ms median, of which the store's lock is
// held only for the lookup ("lock_held_ms", the solution lookup alone, is reported beside it).
//
// With VH_BENCH_SMALL set the logs have 10,000 lines and the store 100 solutions (the CI run).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "bench_support.hpp"
#include "core/guarded.hpp"
#include "database/db.hpp"
#include "intelligence/developer_engine.hpp"
#include "intelligence/log_analyzer.hpp"
#include "intelligence/solution_database.hpp"
#include "platform/files.hpp"

namespace {

using vh::intelligence::developer_engine::DeveloperEngine;
using vh::intelligence::log_analyzer::parse_log;

enum class Language { Rust, Python, JavaScript };

// Lines padded to 100 bytes; the error lines are scattered through the log.
std::string make_log(Language language, std::int64_t lines) {
    constexpr std::size_t kLineBytes = 100;
    std::string log;
    log.reserve(static_cast<std::size_t>(lines) * (kLineBytes + 1) + 64);
    for (std::int64_t i = 0; i < lines; ++i) {
        const std::size_t line_start = log.size();
        const std::string n = std::to_string(i);
        switch (language) {
            case Language::Rust:
                if (i % 1000 == 0) {
                    log += "error[E0382]: borrow of moved value: `config` in step " + n;
                } else if (i % 1000 == 1) {
                    log += "  --> src/module_" + n + ".rs:5:20";
                } else {
                    log += "   Compiling crate_" + n + " v0.1.0 (/home/user/work/crate)";
                }
                break;
            case Language::Python:
                log += i % 3 == 0 ? "  File \"/app/pkg/module_" + n + ".py\", line 42, in handler"
                                  : "    result = process(record, options)  # step " + n;
                break;
            case Language::JavaScript:
                log += i % 500 == 0 ? "TypeError: Cannot read properties of undefined (" + n + ")"
                                    : "    at render (/app/src/components/view_" + n + ".js:10:5)";
                break;
        }
        const std::size_t used = log.size() - line_start;
        if (used < kLineBytes) log.append(kLineBytes - used, ' ');
        log += '\n';
    }
    if (language == Language::Python) log += "KeyError: 'identifier'\n";
    return log;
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

bool reset_peak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

void run_parse(benchmark::State& state, Language language) {
    const std::string log = make_log(language, state.range(0));
    for (auto _ : state) {
        auto diagnosis = parse_log(log);
        benchmark::DoNotOptimize(diagnosis);
    }
    state.counters["log_MB"] = static_cast<double>(log.size()) / 1e6;
    malloc_trim(0);
    if (reset_peak()) {
        const auto before = status_kib("VmRSS");
        auto diagnosis = parse_log(log);
        benchmark::DoNotOptimize(diagnosis);
        const auto peak = status_kib("VmHWM");
        if (before && peak) {
            state.counters["peak_growth_ratio"] =
                static_cast<double>(*peak - *before) * 1024.0 / static_cast<double>(log.size());
        }
    }
}

struct Store {
    vh::platform::TempDir dir;
    vh::database::SharedDatabase db;
};

Store make_store(std::int64_t solutions) {
    auto dir = vh::platform::make_private_temp_dir("vh-log-analysis-bench-");
    if (!dir) throw std::runtime_error(dir.error());
    auto opened = vh::database::Database::open((dir->path() / "vorn_halvex_os.db").string());
    if (!opened) throw std::runtime_error(opened.error());
    for (std::int64_t i = 0; i < solutions; ++i) {
        const std::string n = std::to_string(i);
        auto saved = vh::intelligence::solution_database::save_solution(
            *opened, "linker error code " + n + " in module", "install the library " + n,
            "cargo build -p crate_" + n);
        if (!saved) throw std::runtime_error(saved.error());
    }
    return Store{std::move(*dir),
                 std::make_shared<vh::Guarded<vh::database::Database>>(std::move(*opened))};
}

void run_analyze(benchmark::State& state) {
    const Store store = make_store(state.range(0));
    const std::string log = make_log(Language::Rust, 10000);  // about 1 MB
    DeveloperEngine engine;
    for (auto _ : state) {
        auto reply = engine.analyze_error(store.db, log);
        benchmark::DoNotOptimize(reply);
    }
    // The part under the lock: the lookup alone.
    const auto start = std::chrono::steady_clock::now();
    {
        auto db = store.db->lock();
        auto found = vh::intelligence::solution_database::find_solution(**db, log);
        benchmark::DoNotOptimize(found);
    }
    state.counters["lock_held_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        const auto lines = vh::bench::sizes(10000, 1000000);
        auto add = [&](const char* name, Language language) {
            auto* bench = benchmark::RegisterBenchmark(
                name, [language](benchmark::State& state) { run_parse(state, language); });
            for (const auto count : lines) bench->Arg(count);
            vh::bench::report_median(bench);
        };
        add("parse_log/rust", Language::Rust);
        add("parse_log/python", Language::Python);
        add("parse_log/javascript", Language::JavaScript);
        auto* analyze = benchmark::RegisterBenchmark("analyze_error/stored_solutions", run_analyze);
        for (const auto count : vh::bench::sizes(100, 1000)) analyze->Arg(count);
        vh::bench::report_median(analyze);
    });
}
