// search_memories over a file-backed store holding 1k, 10k and 100k memories, for a query with no
// hit, one with about 1% hits, one with about 33% hits and the empty query (every memory).
// Target: at 100k, the 1% query under 100 ms median (scan, ranking and recall writes together).
//
// The scan is separated from the recall writes by a second variant: "memory_scan" runs the
// store's own SELECT through the statement API, scores and ranks the rows exactly as the search
// does, and writes nothing. "search_memories" minus "memory_scan" is the cost of the recall UPDATEs. A
// separate variant was chosen over timing the pieces by hand because the search runs its scan and
// its writes inside one call that a benchmark cannot split without changing the store's code.
//
// Searches of three code points or more find their candidates through the memory text index and
// count the recalls with one statement. "search_before" is the search as it was before, kept here
// for the same-run ratio: the scan statement, one recall UPDATE per hit, a sort of every hit.
// "ranked_top50" lists the 50 best memories without a recall (through the index on the bound of
// the score, memory_first_ranked.hpp, then the 50 contents read); its "ranked_top50_before"
// reads and sorts every memory and keeps the first 50. The generated importances are spread, as
// the memory engine's are; a store of one importance throughout is listed by scoring every
// memory (docs/benchmarks.md has that figure).
//
// A search with 17 to 4,096 hits leaves its recalls pending (memory_recalls.hpp); "fold_1pct"
// times writing one 1% search's pending recalls into their rows, which the sweep, the close of
// the store or too many pending recalls pay later.
//
// A full run repeats each case nine times and reports the median and the 95th percentile of
// the repetitions. Each size's store is built once and shared by all its cases; the recall writes
// change recall counts and times, never which memories match. With VH_BENCH_SMALL set only the
// 1k size is registered.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/db.hpp"
#include "database/memory_queries.hpp"
#include "database/like_pattern.hpp"
#include "database/memory_ranking.hpp"
#include "database/memory_recalls.hpp"
#include "database/transaction.hpp"
#include "bench_support.hpp"
#include "memory_fixture.hpp"

namespace {

using vh::Result;
using vh::database::Database;
using vh::database::MemoryItem;

struct Query {
    const char* name;
    std::string_view text;
};

const Query kQueries[] = {
    {"no_hit", vh::bench::kMissingWord},
    {"hits_1pct", vh::bench::kRareWord},
    {"hits_33pct", vh::bench::kCommonWord},
    {"empty_query", ""},
};

// The search statement before the memory text index: every memory joined with its tags.
constexpr std::string_view kScanBefore =
    "SELECT DISTINCT m.id, m.content, m.importance_score, m.decay_score, "
    "m.recall_frequency FROM memories m "
    "LEFT JOIN memory_tags t ON m.id = t.memory_id "
    "WHERE m.content LIKE ?1 ESCAPE '\\' OR t.tag LIKE ?1 ESCAPE '\\' "
    "ORDER BY m.id";

// The rows of a search statement, scored as the search scores them.
Result<std::vector<MemoryItem>> read_items(vh::database::Statement& stmt) {
    std::vector<MemoryItem> items;
    for (;;) {
        auto has_row = stmt.step();
        if (!has_row) return vh::err(has_row.error());
        if (!*has_row) break;
        auto id = stmt.read_i64(0);
        auto content = stmt.read_text(1);
        if (!id || !content) return vh::err("unreadable memory row");
        items.push_back(MemoryItem{
            std::move(*content), *id,
            vh::database::memory_score(stmt.read_real_or(2, 0.5), stmt.read_real_or(3, 0.0),
                                       stmt.read_i64(4).value_or(0))});
    }
    return items;
}

// The search's scan statement, read, scored and ranked as the search did, without its writes.
Result<std::size_t> scan_and_rank(Database& db, std::string_view query) {
    auto stmt = db.prepare(vh::database::memory_match_sql(vh::database::kSearchMemoriesHead,
                                                          vh::database::kContentRead,
                                                          vh::database::kSearchMemoriesTail));
    if (!stmt) return vh::err(stmt.error());
    stmt->bind_text(1, vh::database::like_contains(query));
    auto items = read_items(*stmt);
    if (!items) return vh::err(items.error());
    vh::database::rank_by_score(*items);
    return items->size();
}

// The search before the index, whole: the scan, one recall UPDATE per hit in one transaction,
// the ranking of every hit.
Result<std::size_t> search_before(Database& db, std::string_view query) {
    auto stmt = db.prepare(kScanBefore);
    if (!stmt) return vh::err(stmt.error());
    stmt->bind_text(1, vh::database::like_contains(query));
    auto items = read_items(*stmt);
    if (!items) return vh::err(items.error());
    if (!items->empty()) {
        auto tx = vh::database::Transaction::begin(db);
        for (const auto& item : *items) {
            auto recall = db.prepare(
                "UPDATE memories SET recall_frequency = recall_frequency + 1, "
                "last_recalled_at = CURRENT_TIMESTAMP WHERE id = ?1");
            if (recall) (void)recall->bind_i64(1, item.id).run();
        }
        if (tx) (void)tx->commit();
    }
    vh::database::rank_by_score(*items);
    return items->size();
}

// The shared store of state.range(0) memories, or null after marking the benchmark skipped with
// the reason it could not be made.
Database* store_or_skip(benchmark::State& state) {
    auto store = vh::bench::shared_memory_store(state.range(0));
    if (!store) {
        state.SkipWithError(store.error().c_str());
        return nullptr;
    }
    return &(*store)->db;
}

// Runs `search` (returning the number of hits) on the store of state.range(0) memories and
// checks the hits against the generated fixture.
template <class Search>
void run_case(benchmark::State& state, const Query& query, Search search) {
    Database* db = store_or_skip(state);
    if (db == nullptr) return;
    const auto expected =
        static_cast<std::size_t>(vh::bench::expected_hits(state.range(0), query.text));
    for (auto _ : state) {
        auto hits = search(*db, query.text);
        if (!hits || *hits != expected) {
            state.SkipWithError(hits ? "wrong number of hits" : hits.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(*hits);
    }
    state.counters["hits"] = static_cast<double>(expected);
}

void bm_search_memories(benchmark::State& state, const Query* query) {
    run_case(state, *query, [](Database& db, std::string_view text) -> Result<std::size_t> {
        auto found = db.search_memories(text);
        if (!found) return vh::err(found.error());
        return found->size();
    });
}

void bm_memory_scan(benchmark::State& state, const Query* query) {
    run_case(state, *query, scan_and_rank);
}

void bm_search_before(benchmark::State& state, const Query* query) {
    run_case(state, *query, search_before);
}

constexpr std::size_t kTop = 50;

// The 50 best memories for display, now and before (every memory read and sorted).
void bm_ranked_top(benchmark::State& state, bool before) {
    Database* store = store_or_skip(state);
    if (store == nullptr) return;
    Database& db = *store;
    for (auto _ : state) {
        std::size_t listed = 0;
        if (before) {
            auto stmt = db.prepare(kScanBefore);
            if (!stmt) {
                state.SkipWithError(stmt.error().c_str());
                return;
            }
            stmt->bind_text(1, vh::database::like_contains(""));
            auto items = read_items(*stmt);
            if (!items) {
                state.SkipWithError(items.error().c_str());
                return;
            }
            vh::database::rank_by_score(*items);
            items->resize(std::min(items->size(), kTop));
            listed = items->size();
        } else {
            auto top = db.list_ranked_memories(kTop);
            if (!top) {
                state.SkipWithError(top.error().c_str());
                return;
            }
            listed = top->size();
        }
        if (listed != std::min<std::size_t>(kTop, static_cast<std::size_t>(state.range(0)))) {
            state.SkipWithError("wrong number listed");
            return;
        }
        benchmark::DoNotOptimize(listed);
    }
}

// Folding the recalls one 1% search left pending (the search itself untimed).
void bm_fold(benchmark::State& state) {
    Database* store = store_or_skip(state);
    if (store == nullptr) return;
    Database& db = *store;
    for (auto _ : state) {
        state.PauseTiming();
        auto hits = db.search_memories(vh::bench::kRareWord);
        state.ResumeTiming();
        if (!hits) {
            state.SkipWithError(hits.error().c_str());
            return;
        }
        if (auto folded = vh::database::fold_pending_recalls(db); !folded) {
            state.SkipWithError(folded.error().c_str());
            return;
        }
    }
}

// The 95th percentile of the repetitions' times, interpolated between neighbours.
double p95(const std::vector<double>& values) {
    if (values.empty()) return 0.0;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const double rank = 0.95 * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(rank));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (rank - static_cast<double>(below));
}

void sized(benchmark::internal::Benchmark* bench) {
    bench->ArgName("memories");
    for (const std::int64_t size : vh::bench::sizes({1000, 10000, 100000})) bench->Arg(size);
    bench->UseRealTime();
    vh::bench::report_median(bench);
    bench->ComputeStatistics("p95", p95);
}

void register_case(const char* kind, void (*fn)(benchmark::State&, const Query*),
                   const Query& query) {
    const std::string name = std::string(kind) + "/" + query.name;
    sized(benchmark::RegisterBenchmark(name.c_str(), fn, &query));
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        for (const Query& query : kQueries) {
            register_case("search_memories", bm_search_memories, query);
            register_case("memory_scan", bm_memory_scan, query);
            register_case("search_before", bm_search_before, query);
        }
        sized(benchmark::RegisterBenchmark("ranked_top50", bm_ranked_top, false));
        sized(benchmark::RegisterBenchmark("ranked_top50_before", bm_ranked_top, true));
        sized(benchmark::RegisterBenchmark("fold_1pct", bm_fold));
    });
}
