// decay_memories (one transaction: delete the memories past the threshold, store the new decays
// of the others) over a file-backed store holding 1k, 10k and 100k memories, of which 5%
// were last recalled long enough ago to be deleted. Target: 100 ms median at 100k, stated as a
// ratio to "decay_memories_before" in the same run (the sweep before was 422 ms).
//
// Every pass deletes those 5%, so they are written back after each pass with the timer paused
// (as memories added since the last sweep); only the sweep itself is timed. The number of
// memories left after each pass is checked.
// Each size's store is built once and shared by the repetitions.
// The sweep now runs as two set-based statements; "decay_memories_before" is the sweep as it was
// (read every row, then one UPDATE or DELETE per row from C++), kept for the same-run ratio.
// The two "floor_" cases time parts of a sweep only (see delete_faded_only), as lower bounds.
// With VH_BENCH_SMALL set only the 1k size is registered.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/db.hpp"
#include "database/memory_ranking.hpp"
#include "bench_support.hpp"
#include "memory_fixture.hpp"

namespace {

// Exactly the memories with i % 20 == 0 are past the threshold (see memory_fixture.hpp).
std::int64_t survivors(std::int64_t count) { return count - (count + 19) / 20; }

// The sweep before: every memory read, then one statement per memory in one transaction.
vh::Result<void> decay_before(vh::database::Database& db) {
    struct Aged {
        std::int64_t id;
        std::optional<double> importance;
        double hours;
    };
    std::vector<Aged> aged;
    {
        auto stmt = db.prepare(
            "SELECT id, importance_score, "
            "(julianday('now') - julianday(last_recalled_at)) * 24.0 FROM memories ORDER BY id");
        if (!stmt) return vh::err(stmt.error());
        for (;;) {
            auto row = stmt->step();
            if (!row) return vh::err(row.error());
            if (!*row) break;
            auto importance = stmt->read_real(1);
            aged.push_back({stmt->read_i64(0).value_or(0),
                            importance ? std::optional<double>(*importance) : std::nullopt,
                            stmt->read_real_or(2, 0.0)});
        }
    }
    auto tx = vh::database::Transaction::begin(db);
    if (!tx) return vh::err(tx.error());
    std::vector<std::int64_t> deletions;
    for (const auto& memory : aged) {
        const double decay = vh::database::decay_for(memory.importance, memory.hours);
        if (vh::database::is_due_for_deletion(decay)) {
            deletions.push_back(memory.id);
            continue;
        }
        auto stmt = db.prepare("UPDATE memories SET decay_score = ?1 WHERE id = ?2");
        if (!stmt) return vh::err(stmt.error());
        if (auto done = stmt->bind_double(1, decay).bind_i64(2, memory.id).run(); !done) {
            return done;
        }
    }
    for (const auto id : deletions) {
        auto stmt = db.prepare("DELETE FROM memories WHERE id = ?1");
        if (stmt) (void)stmt->bind_i64(1, id).run();
    }
    return tx->commit();
}

// Two lower bounds of any sweep that removes the faded memories in one transaction from the
// store as it is (its text index, tags and pending recalls), for choosing what to change: the
// sweep's deletion alone, with no decay written (the most that not rewriting the decays of the
// memories kept could save), and the deletion of rows already known by id, with no decay
// evaluated (the most that also finding the faded ones through an index could save).
vh::Result<void> delete_faded_only(vh::database::Database& db) {
    auto tx = vh::database::Transaction::begin(db);
    if (!tx) return vh::err(tx.error());
    auto forget = db.prepare(
        "DELETE FROM memories WHERE vh_memory_forgotten(importance_score, "
        "(julianday('now') - julianday(last_recalled_at)) * 24.0)");
    if (!forget) return vh::err(forget.error());
    if (auto done = forget->run(); !done) return done;
    return tx->commit();
}

vh::Result<void> delete_known_ids_only(vh::database::Database& db) {
    auto tx = vh::database::Transaction::begin(db);
    if (!tx) return vh::err(tx.error());
    // The faded memories' ids (see survivors()), read from the rowid alone.
    if (auto done = db.execute("DELETE FROM memories WHERE id % 20 = 1"); !done) return done;
    return tx->commit();
}

void run_sweeps(benchmark::State& state, vh::Result<void> (*sweep)(vh::database::Database&)) {
    const std::int64_t count = state.range(0);
    auto store = vh::bench::shared_memory_store(count);
    if (!store) {
        state.SkipWithError(store.error().c_str());
        return;
    }
    auto& db = (*store)->db;
    for (auto _ : state) {
        if (auto swept = sweep(db); !swept) {
            state.SkipWithError(swept.error().c_str());
            return;
        }
        state.PauseTiming();
        auto left = db.get_memories_count();
        if (!left || *left != survivors(count)) {
            state.SkipWithError(left ? "wrong number of memories left" : left.error().c_str());
            return;
        }
        if (auto refilled = vh::bench::insert_memories(db, 0, count, 20); !refilled) {
            state.SkipWithError(refilled.error().c_str());
            return;
        }
        state.ResumeTiming();
    }
    state.counters["deleted"] = static_cast<double>(count - survivors(count));
}

void bm_decay_memories(benchmark::State& state) {
    run_sweeps(state, [](vh::database::Database& db) { return db.decay_memories(); });
}

void bm_decay_before(benchmark::State& state) { run_sweeps(state, decay_before); }

void bm_delete_faded_only(benchmark::State& state) { run_sweeps(state, delete_faded_only); }

void bm_delete_known_ids_only(benchmark::State& state) {
    run_sweeps(state, delete_known_ids_only);
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        for (const auto& [name, fn] :
             {std::pair{"decay_memories", &bm_decay_memories},
              std::pair{"decay_memories_before", &bm_decay_before},
              std::pair{"floor_delete_faded_only", &bm_delete_faded_only},
              std::pair{"floor_delete_known_ids_only", &bm_delete_known_ids_only}}) {
            auto* bench = benchmark::RegisterBenchmark(name, fn);
            bench->ArgName("memories");
            for (const std::int64_t size : vh::bench::sizes({1000, 10000, 100000})) {
                bench->Arg(size);
            }
            bench->UseRealTime();
            vh::bench::report_median(bench);
        }
    });
}
