// The store phase of one answered turn: the time the memory engine holds the database lock
// while it stores a model answer of five memories (for each: the duplicate search, the store
// with its tags, and the relationship extraction over the content), against a file-backed store
// of 1k and 10k memories. Target: under 150 ms median at 10k.
//
// "turn_store_phase" locks the store and runs the store phase, the lock's whole hold.
// "turn_whole" runs the complete turn (settings read, a model that answers at once on the
// blocking pool, the store phase), to show what the phase leaves to the rest.
//
// The five new memories are removed after each pass with the timer paused, so every pass sees
// the same store and none of its items is a duplicate; the duplicate searches raise recall
// counts, which changes no match. With VH_BENCH_SMALL set only the 1k size is registered.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/guarded.hpp"
#include "core/json.hpp"
#include "database/db.hpp"
#include "diag/diag.hpp"
#include "intelligence/language_model.hpp"
#include "intelligence/memory_engine.hpp"
#include "rt/runtime.hpp"
#include "bench_support.hpp"
#include "memory_fixture.hpp"

namespace {

using vh::intelligence::MemoryEngineContext;

// Five memories of the kinds the model reports; the ones with a verb give a relationship.
constexpr std::string_view kAnswer = R"([
  {"content":"User likes green tea in the afternoon","tags":["preference"],"importance":0.6},
  {"content":"Tessaly works at the harbour office","tags":["fact","relationship"],"importance":0.8},
  {"content":"User prefers dark mode","tags":["preference"],"importance":0.6},
  {"content":"User opens the editor every morning","tags":["habit","action"],"importance":0.5},
  {"content":"User name is Tessaly","tags":["fact"],"importance":0.9}
])";

// Answers every prompt at once with the five memories.
class InstantModel final : public vh::intelligence::LanguageModel {
public:
    vh::Result<std::string> query(std::string_view) override { return std::string(kAnswer); }
};

class InstantModels final : public vh::intelligence::LanguageModelFactory {
public:
    std::unique_ptr<vh::intelligence::LanguageModel> create(
        const vh::intelligence::GroqSettings&) const override {
        return std::make_unique<InstantModel>();
    }
};

// A generated store behind the program's lock, with a key so that turns ask the model.
struct TurnStore {
    vh::platform::TempDir dir;
    vh::database::SharedDatabase db;
};

vh::Result<std::unique_ptr<TurnStore>> build_turn_store(std::int64_t count) {
    auto built = vh::bench::build_memory_store(count);
    if (!built) return vh::err(built.error());
    auto store = std::make_unique<TurnStore>(TurnStore{
        std::move((*built)->dir),
        std::make_shared<vh::Guarded<vh::database::Database>>(std::move((*built)->db))});
    auto guard = store->db->lock();
    if (!guard) return vh::err(guard.error());
    if (auto set = (*guard)->set_setting("groq_api_key", "bench-key"); !set) {
        return vh::err(set.error());
    }
    return store;
}

// Removes the memories a pass added (ids above the generated ones).
vh::Result<void> remove_added(vh::Guarded<vh::database::Database>& db, std::int64_t count) {
    auto guard = db.lock();
    if (!guard) return vh::err(guard.error());
    auto& store = **guard;
    auto tags = store.prepare("DELETE FROM memory_tags WHERE memory_id > ?1");
    if (!tags) return vh::err(tags.error());
    if (auto done = tags->bind_i64(1, count).run(); !done) return done;
    auto rows = store.prepare("DELETE FROM memories WHERE id > ?1");
    if (!rows) return vh::err(rows.error());
    return rows->bind_i64(1, count).run();
}

vh::Result<std::int64_t> memory_count(vh::Guarded<vh::database::Database>& db) {
    auto guard = db.lock();
    if (!guard) return vh::err(guard.error());
    return (*guard)->get_memories_count();
}

template <class Pass>
void run_passes(benchmark::State& state, Pass pass) {
    const std::int64_t count = state.range(0);
    auto store = build_turn_store(count);
    if (!store) {
        state.SkipWithError(store.error().c_str());
        return;
    }
    auto& db = *(*store)->db;
    for (auto _ : state) {
        if (auto done = pass(*store); !done) {
            state.SkipWithError(done.error().c_str());
            return;
        }
        state.PauseTiming();
        const auto total = memory_count(db);
        if (!total || *total != count + 5) {
            state.SkipWithError(total ? "the pass did not store five memories"
                                      : total.error().c_str());
            return;
        }
        if (auto removed = remove_added(db, count); !removed) {
            state.SkipWithError(removed.error().c_str());
            return;
        }
        state.ResumeTiming();
    }
}

void bm_turn_store_phase(benchmark::State& state) {
    auto items = vh::parse_json(kAnswer);
    if (!items) {
        state.SkipWithError(items.error().c_str());
        return;
    }
    run_passes(state, [&items](std::unique_ptr<TurnStore>& store) -> vh::Result<void> {
        auto guard = store->db->lock();
        if (!guard) return vh::err(guard.error());
        return vh::intelligence::memory_engine::store_turn_items(**guard, *items);
    });
}

void bm_turn_whole(benchmark::State& state) {
    vh::rt::Runtime runtime(1, 1);
    const auto models = std::make_shared<InstantModels>();
    run_passes(state, [&](std::unique_ptr<TurnStore>& store) {
        const MemoryEngineContext context{store->db, models, &runtime};
        return vh::intelligence::memory_engine::process_turn(context, "I like green tea", "Noted.");
    });
}

}  // namespace

int main(int argc, char** argv) {
    // The engine's console lines would flood the report.
    vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
    return vh::bench::run_main(argc, argv, [] {
        using Case = std::pair<const char*, void (*)(benchmark::State&)>;
        for (const auto& [name, fn] :
             {Case{"turn_store_phase", bm_turn_store_phase}, Case{"turn_whole", bm_turn_whole}}) {
            auto* bench = benchmark::RegisterBenchmark(name, fn);
            bench->ArgName("memories");
            for (const std::int64_t size : vh::bench::sizes(1000, 10000)) bench->Arg(size);
            bench->UseRealTime();
            vh::bench::report_median(bench);
        }
    });
}
