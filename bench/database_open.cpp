// Database::open (followed by its close) on a complete file-backed store holding 1k and 10k
// memories, while a second connection stays open as the program's shared store does. A private
// connection is opened this way for every spoken sentence. Target: under 2 ms median at 10k.
// With VH_BENCH_SMALL set only the 1k size is registered.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "database/db.hpp"
#include "platform/fake/fake_secret_protector.hpp"
#include "platform/fake/map_env.hpp"
#include "platform/files.hpp"
#include "bench_support.hpp"

namespace {

using vh::database::Database;
using vh::database::OpenOptions;

OpenOptions bench_options() {
    return OpenOptions{
        .secret_protector = std::make_shared<vh::platform::fake::FakeSecretProtector>(),
        .env = std::make_shared<vh::platform::fake::MapEnv>()};
}

// Fills a fresh store with `count` memories in one transaction.
bool fill_memories(Database& db, std::int64_t count) {
    auto transaction = vh::database::Transaction::begin(db);
    if (!transaction) return false;
    for (std::int64_t i = 0; i < count; ++i) {
        auto insert = db.prepare(
            "INSERT INTO memories (content, importance_score, recall_frequency)"
            " VALUES (?1, ?2, ?3)");
        if (!insert) return false;
        insert->bind_text(1, "the user prefers dark roast coffee, note " + std::to_string(i))
            .bind_double(2, static_cast<double>(i % 100) / 100.0)
            .bind_i64(3, i % 7);
        if (!insert->run()) return false;
    }
    return static_cast<bool>(transaction->commit());
}

void bm_database_open(benchmark::State& state) {
    auto dir = vh::platform::make_private_temp_dir("vh-bench-db-");
    if (!dir) {
        state.SkipWithError(dir.error().c_str());
        return;
    }
    const std::string path = (dir->path() / "vorn_halvex_os.db").string();
    auto shared = Database::open(path, bench_options());
    if (!shared || !fill_memories(*shared, state.range(0))) {
        state.SkipWithError("cannot build the store");
        return;
    }
    for (auto _ : state) {
        auto db = Database::open(path, bench_options());
        if (!db) {
            state.SkipWithError(db.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(db->total_changes());
    }
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        auto* bench = benchmark::RegisterBenchmark("database_open", bm_database_open);
        for (const std::int64_t size : vh::bench::sizes(1000, 10000)) bench->Arg(size);
        vh::bench::report_median(bench);
    });
}
