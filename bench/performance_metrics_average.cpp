// get_average_performance_metrics (AVG ... GROUP BY metric_name, run by every dashboard poll)
// over 100k and 1M latency samples spread over 4 metric names, with the store's
// (metric_name, value_ms) index and with that index dropped. Each store is a file in a private
// temporary folder, built once per size and variant. With VH_BENCH_SMALL set only the 100k size
// is registered.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/db.hpp"
#include "platform/fake/fake_secret_protector.hpp"
#include "platform/fake/map_env.hpp"
#include "platform/files.hpp"
#include "bench_support.hpp"

namespace {

using vh::Result;
using vh::database::Database;

constexpr std::int64_t kSmall = 100'000;
constexpr std::int64_t kLarge = 1'000'000;
constexpr const char* kNames[] = {"intent_resolution", "groq_api", "speech_recognition",
                                  "action_execution"};

struct MetricsStore {
    vh::platform::TempDir dir;
    Database db;
};

// Samples with latencies spread over 0..2000 ms, the names interleaved as the writers would
// interleave them, written in one transaction.
Result<void> fill(Database& db, std::int64_t samples) {
    auto transaction = vh::database::Transaction::begin(db);
    if (!transaction) return vh::err(transaction.error());
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (std::int64_t i = 0; i < samples; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double unit = static_cast<double>(state >> 11) / static_cast<double>(1ULL << 53);
        const double value_ms = unit * 2000.0;
        if (auto logged = db.log_performance_metric(kNames[state >> 62], value_ms); !logged) {
            return logged;
        }
    }
    return transaction->commit();
}

Result<std::unique_ptr<MetricsStore>> build_store(std::int64_t samples, bool with_index) {
    auto dir = vh::platform::make_private_temp_dir("vh-bench-metrics-");
    if (!dir) return vh::err(dir.error());
    vh::database::OpenOptions options{
        std::make_shared<vh::platform::fake::FakeSecretProtector>(),
        std::make_shared<vh::platform::fake::MapEnv>()};
    auto db = Database::open((dir->path() / "vorn_halvex_os.db").string(), std::move(options));
    if (!db) return vh::err(db.error());
    if (!with_index) {
        if (auto dropped = db->execute("DROP INDEX idx_performance_metrics_name_value"); !dropped) {
            return vh::err(dropped.error());
        }
    }
    if (auto filled = fill(*db, samples); !filled) return vh::err(filled.error());
    return std::make_unique<MetricsStore>(
        MetricsStore{std::move(dir).value(), std::move(db).value()});
}

// One store per (samples, with_index), kept for the repetitions of its benchmark and removed
// at exit.
Result<MetricsStore*> store_for(std::int64_t samples, bool with_index) {
    static std::map<std::pair<std::int64_t, bool>, std::unique_ptr<MetricsStore>> stores;
    auto& slot = stores[{samples, with_index}];
    if (!slot) {
        auto built = build_store(samples, with_index);
        if (!built) return vh::err(built.error());
        slot = std::move(built).value();
    }
    return slot.get();
}

void bm_average_performance_metrics(benchmark::State& state) {
    const std::int64_t samples = state.range(0);
    const bool with_index = state.range(1) != 0;
    auto store = store_for(samples, with_index);
    if (!store) {
        state.SkipWithError(store.error().c_str());
        return;
    }
    for (auto _ : state) {
        auto averages = (*store)->db.get_average_performance_metrics();
        if (!averages || averages->size() != std::size(kNames)) {
            state.SkipWithError(averages ? "wrong number of averages" : averages.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(averages->begin()->second);
    }
    state.SetLabel(with_index ? "with index" : "without index");
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        auto* bench = benchmark::RegisterBenchmark("get_average_performance_metrics",
                                                   bm_average_performance_metrics);
        bench->ArgNames({"samples", "index"});
        for (const std::int64_t size : vh::bench::sizes(kSmall, kLarge)) {
            bench->Args({size, 1});
            bench->Args({size, 0});
        }
        vh::bench::report_median(bench);
    });
}
