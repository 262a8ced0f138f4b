#pragma once
// A memory engine over a fresh store, a scripted language model and a small run time of its
// own, with every diagnostic line captured. Shared by the engine and command tests.

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/guarded.hpp"
#include "database/store_fixture.hpp"
#include "intelligence/memory_engine.hpp"
#include "rt/runtime.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_language_model.hpp"

namespace vh::intelligence::test_support {

// One memory as the tests read it back: content, importance as SQLite writes it, tags in
// insertion order.
struct StoredMemory {
    std::string content;
    std::string importance;
    std::vector<std::string> tags;

    friend bool operator==(const StoredMemory&, const StoredMemory&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const StoredMemory& memory) {
    os << "{" << memory.content << ", " << memory.importance << ", [";
    for (const auto& tag : memory.tags) os << tag << ";";
    return os << "]}";
}

struct MemoryTestStore {
    vh::test::TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());
    vh::test::RawDb raw = store.raw();
    std::shared_ptr<vh::test::FakeLanguageModelFactory> models =
        std::make_shared<vh::test::FakeLanguageModelFactory>();
    rt::Runtime runtime{1, 2};
    MemoryEngineContext context{db, models, &runtime};
    vh::test::DiagCapture diag;

    vh::test::FakeLanguageModel& model() { return models->model(); }

    // Runs a statement on the engine's own connection (temporary triggers live there).
    void execute(const std::string& sql) {
        auto guard = db->lock();
        if (!guard) throw std::runtime_error(guard.error());
        if (auto done = (*guard)->execute(sql); !done) throw std::runtime_error(done.error());
    }

    void set_setting(const std::string& key, const std::string& value) {
        auto guard = db->lock();
        if (!guard || !(*guard)->set_setting(key, value)) throw std::runtime_error("set " + key);
    }

    std::int64_t add(const std::string& content, std::vector<std::string> tags,
                     double importance) {
        auto guard = db->lock();
        auto id = (*guard)->store_memory_autonomous(content, std::move(tags), importance);
        if (!id) throw std::runtime_error("store failed: " + id.error());
        return *id;
    }

    // Memories with an id above `after`, in id order.
    std::vector<StoredMemory> memories(std::int64_t after = 0) {
        std::vector<StoredMemory> out;
        for (const auto& row : raw.rows("SELECT id, content, importance_score FROM memories "
                                        "WHERE id > " + std::to_string(after) + " ORDER BY id")) {
            StoredMemory memory{row[1].value_or("<null>"), row[2].value_or("<null>"), {}};
            for (const auto& tag : raw.rows("SELECT tag FROM memory_tags WHERE memory_id = " +
                                            *row[0] + " ORDER BY rowid")) {
                memory.tags.push_back(tag[0].value_or("<null>"));
            }
            out.push_back(std::move(memory));
        }
        return out;
    }

    std::string column(std::int64_t id, const std::string& name) {
        return raw.scalar("SELECT " + name + " FROM memories WHERE id = " + std::to_string(id))
            .value_or("<null>");
    }
};

}  // namespace vh::intelligence::test_support
