// decay_memories (one transaction: read every memory, store the new decays, delete the memories
// past the threshold) over a file-backed store holding 1k, 10k and 100k memories, of which 5%
// were last recalled long enough ago to be deleted. Target: under 1 s median at 100k.
//
// Every pass deletes those 5%, so the store is refilled after each pass with the timer paused;
// only the sweep itself is timed. The number of memories left after each pass is checked.
// Each size's store is built once and shared by the repetitions.
// With VH_BENCH_SMALL set only the 1k size is registered.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "database/db.hpp"
#include "bench_support.hpp"
#include "memory_fixture.hpp"

namespace {

// Exactly the memories with i % 20 == 0 are past the threshold (see memory_fixture.hpp).
std::int64_t survivors(std::int64_t count) { return count - (count + 19) / 20; }

void bm_decay_memories(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    auto store = vh::bench::shared_memory_store(count);
    if (!store) {
        state.SkipWithError(store.error().c_str());
        return;
    }
    auto& db = (*store)->db;
    for (auto _ : state) {
        if (auto swept = db.decay_memories(); !swept) {
            state.SkipWithError(swept.error().c_str());
            return;
        }
        state.PauseTiming();
        auto left = db.get_memories_count();
        if (!left || *left != survivors(count)) {
            state.SkipWithError(left ? "wrong number of memories left" : left.error().c_str());
            return;
        }
        if (auto refilled = vh::bench::refill_memories(db, count); !refilled) {
            state.SkipWithError(refilled.error().c_str());
            return;
        }
        state.ResumeTiming();
    }
    state.counters["deleted"] = static_cast<double>(count - survivors(count));
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        auto* bench = benchmark::RegisterBenchmark("decay_memories", bm_decay_memories);
        bench->ArgName("memories");
        for (const std::int64_t size : vh::bench::sizes({1000, 10000, 100000})) bench->Arg(size);
        bench->UseRealTime();
        vh::bench::report_median(bench);
    });
}
