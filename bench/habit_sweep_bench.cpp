// detect_patterns over 100k and 1M behaviour-log rows holding about 1,000 keys (process names
// and hours spread over 30 days), on a file store in a private temporary folder. The growth of
// the peak resident set during the sweeps is reported beside the time: the sweep keeps the
// keys, not the rows. With VH_BENCH_SMALL set only the 100k size is registered.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bench_support.hpp"
#include "database/behavior_records.hpp"
#include "database/db.hpp"
#include "diag/diag.hpp"
#include "intelligence/pattern_detector.hpp"
#include "platform/fake/fake_secret_protector.hpp"
#include "platform/fake/map_env.hpp"
#include "platform/files.hpp"

namespace {

using vh::Result;
using vh::database::Database;

struct LogStore {
    vh::platform::TempDir dir;
    Database db;
};

Result<void> fill(Database& db, std::int64_t rows) {
    auto transaction = vh::database::Transaction::begin(db);
    if (!transaction) return vh::err(transaction.error());
    char stamp[32];
    for (std::int64_t i = 0; i < rows; ++i) {
        const std::string process = "app" + std::to_string(i % 42) + ".exe";
        const int day = static_cast<int>(i % 30) + 1;
        const int hour = static_cast<int>((i / 7) % 24);
        std::snprintf(stamp, sizeof stamp, "2026-03-%02d %02d:%02d:00", day, hour,
                      static_cast<int>(i % 60));
        if (auto logged = vh::database::log_behavior_with_timestamp(
                db, {process, "title", std::nullopt, std::nullopt, std::nullopt}, stamp);
            !logged) {
            return logged;
        }
    }
    return transaction->commit();
}

Result<LogStore*> store_for(std::int64_t rows) {
    static std::map<std::int64_t, std::unique_ptr<LogStore>> stores;
    auto& slot = stores[rows];
    if (!slot) {
        auto dir = vh::platform::make_private_temp_dir("vh-bench-habits-");
        if (!dir) return vh::err(dir.error());
        vh::database::OpenOptions options{
            std::make_shared<vh::platform::fake::FakeSecretProtector>(),
            std::make_shared<vh::platform::fake::MapEnv>()};
        auto db = Database::open((dir->path() / "vorn_halvex_os.db").string(), std::move(options));
        if (!db) return vh::err(db.error());
        if (auto filled = fill(*db, rows); !filled) return vh::err(filled.error());
        slot = std::make_unique<LogStore>(LogStore{std::move(dir).value(), std::move(db).value()});
    }
    return slot.get();
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when it cannot be read.
long status_kib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return 0;
}

// Starts a new peak at the present resident set (writing 5 to clear_refs resets VmHWM), so the
// peak read afterwards belongs to the sweep, not to filling the store.
long reset_peak_kib() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return status_kib("VmRSS");
}

void bm_detect_patterns(benchmark::State& state) {
    auto store = store_for(state.range(0));
    if (!store) {
        state.SkipWithError(store.error().c_str());
        return;
    }
    // The detected-habit lines would flood the console.
    vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
    const long before = reset_peak_kib();
    for (auto _ : state) {
        auto swept = vh::intelligence::pattern_detector::detect_patterns((*store)->db);
        if (!swept) {
            state.SkipWithError(swept.error().c_str());
            return;
        }
    }
    state.counters["peak_growth_MiB"] = static_cast<double>(status_kib("VmHWM") - before) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        auto* bench = benchmark::RegisterBenchmark("detect_patterns", bm_detect_patterns);
        bench->ArgName("rows");
        for (const std::int64_t size : vh::bench::sizes(100'000, 1'000'000)) bench->Arg(size);
        vh::bench::report_median(bench);
    });
}
