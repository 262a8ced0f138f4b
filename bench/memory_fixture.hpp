#pragma once
// A file-backed store filled with generated long-term memories, shared by the memory search and
// decay benchmarks. Memory i (1-based id i + 1) is a pure function of i, so a benchmark can count
// the expected hits of a query without asking the store:
// - 0 to 3 tags from a small vocabulary;
// - importance spread over 0.00..0.90, stored decay over 0.0..0.45, recall count 0..8;
// - "coffee" in about a third of the memories (content for i % 6 == 0, tag for i % 6 == 3);
// - "quokka" in 1% (content for i % 200 == 0, tag for i % 200 == 100);
// - the last recall 20000 hours ago for i % 20 == 0, which puts exactly those 5% past the decay
//   sweep's deletion threshold (λ·hours ≥ 0.005 × 0.1 × 20000 = 10 > ln 5); the others were
//   recalled at most 299 hours ago (λ·hours ≤ 1.5 < ln 5) and stay.
// Rows are written with direct INSERTs in one transaction, far faster than store_memory per row;
// a benchmark that deleted some of them writes back only those (insert_memories).

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "database/db.hpp"
#include "platform/fake/fake_secret_protector.hpp"
#include "platform/fake/map_env.hpp"
#include "platform/files.hpp"

namespace vh::bench {

inline constexpr std::string_view kCommonWord = "coffee";  // about 33% of the memories
inline constexpr std::string_view kRareWord = "quokka";    // 1%
inline constexpr std::string_view kMissingWord = "xylophone";

struct GeneratedMemory {
    std::string content;
    std::vector<std::string> tags;
    double importance = 0.5;
    double decay = 0.0;
    std::int64_t recall = 0;
    std::int64_t hours_since_recall = 0;
};

// Adds `tag` keeping at most three tags (the last one gives way).
inline void add_tag(std::vector<std::string>& tags, std::string_view tag) {
    if (tags.size() == 3) tags.pop_back();
    tags.emplace_back(tag);
}

inline GeneratedMemory generated_memory(std::int64_t i) {
    static constexpr std::array<std::string_view, 6> kTags = {"work",   "family", "health",
                                                              "travel", "music",  "garden"};
    static constexpr std::array<std::string_view, 5> kTopics = {
        "the weekly planning meeting moved to thursday", "a dentist appointment next month",
        "the early train to the coast", "a jazz record from a friend",
        "the tomato seedlings on the balcony"};
    GeneratedMemory memory;
    memory.content = "note " + std::to_string(i) + ": the user mentioned " +
                     std::string(kTopics[static_cast<std::size_t>(i % 5)]);
    if (i % 6 == 0) memory.content += " over a cup of " + std::string(kCommonWord);
    if (i % 200 == 0) memory.content += " and a " + std::string(kRareWord) + " picture";

    const std::int64_t tag_count = (i / 7) % 4;
    for (std::int64_t k = 0; k < tag_count; ++k) {
        memory.tags.emplace_back(kTags[static_cast<std::size_t>((i + 2 * k) % 6)]);
    }
    if (i % 6 == 3) add_tag(memory.tags, kCommonWord);
    if (i % 200 == 100) add_tag(memory.tags, kRareWord);

    memory.importance = static_cast<double>((i * 37) % 91) / 100.0;
    memory.decay = static_cast<double>(i % 10) * 0.05;
    memory.recall = i % 9;
    memory.hours_since_recall = i % 20 == 0 ? 20000 : (i * 7919) % 300;
    return memory;
}

inline bool contains_ascii_nocase(std::string_view text, std::string_view word) {
    return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

// How many of the first `count` memories search_memories(word) finds.
inline std::int64_t expected_hits(std::int64_t count, std::string_view word) {
    std::int64_t hits = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const auto memory = generated_memory(i);
        bool hit = contains_ascii_nocase(memory.content, word);
        for (const auto& tag : memory.tags) hit = hit || contains_ascii_nocase(tag, word);
        if (hit) ++hits;
    }
    return hits;
}

// Writes generated memory i for i = first, first + stride, ... below `count` (ids i + 1), in
// one transaction. The memory's tags go in before its row (the foreign keys are checked at the
// commit), so the text index's insert trigger indexes content and tags in one write instead of
// rewriting the row for every tag.
inline Result<void> insert_memories(database::Database& db, std::int64_t first,
                                    std::int64_t count, std::int64_t stride) {
    auto tx = database::Transaction::begin(db);
    if (!tx) return err(tx.error());
    if (auto deferred = db.execute("PRAGMA defer_foreign_keys = ON"); !deferred) return deferred;
    for (std::int64_t i = first; i < count; i += stride) {
        const auto memory = generated_memory(i);
        for (const auto& tag : memory.tags) {
            auto tag_insert =
                db.prepare("INSERT INTO memory_tags (memory_id, tag) VALUES (?1, ?2)");
            if (!tag_insert) return err(tag_insert.error());
            if (auto done = tag_insert->bind_i64(1, i + 1).bind_text(2, tag).run(); !done) {
                return done;
            }
        }
        const std::string since = "-" + std::to_string(memory.hours_since_recall) + " hours";
        auto insert = db.prepare(
            "INSERT INTO memories (id, content, importance_score, decay_score, recall_frequency,"
            " last_recalled_at, created_at) VALUES (?1, ?2, ?3, ?4, ?5, datetime('now', ?6),"
            " datetime('now', '-25000 hours'))");
        if (!insert) return err(insert.error());
        auto inserted = insert->bind_i64(1, i + 1)
                            .bind_text(2, memory.content)
                            .bind_double(3, memory.importance)
                            .bind_double(4, memory.decay)
                            .bind_i64(5, memory.recall)
                            .bind_text(6, since)
                            .run();
        if (!inserted) return inserted;
    }
    return tx->commit();
}

// Replaces every memory and tag by the first `count` generated memories.
inline Result<void> refill_memories(database::Database& db, std::int64_t count) {
    {
        auto tx = database::Transaction::begin(db);
        if (!tx) return err(tx.error());
        if (auto cleared = db.execute("DELETE FROM memory_tags"); !cleared) return cleared;
        if (auto cleared = db.execute("DELETE FROM memories"); !cleared) return cleared;
        if (auto committed = tx->commit(); !committed) return committed;
    }
    return insert_memories(db, 0, count, 1);
}

// A store file in a private temporary folder (removed with it), opened with the program's own
// settings (WAL, foreign keys) and holding `count` generated memories.
struct MemoryStore {
    platform::TempDir dir;
    database::Database db;
};

inline Result<std::unique_ptr<MemoryStore>> build_memory_store(std::int64_t count) {
    auto dir = platform::make_private_temp_dir("vh-bench-memories-");
    if (!dir) return err(dir.error());
    database::OpenOptions options{std::make_shared<platform::fake::FakeSecretProtector>(),
                                  std::make_shared<platform::fake::MapEnv>()};
    auto db = database::Database::open((dir->path() / "vorn_halvex_os.db").string(),
                                       std::move(options));
    if (!db) return err(db.error());
    if (auto filled = refill_memories(*db, count); !filled) return err(filled.error());
    return std::make_unique<MemoryStore>(
        MemoryStore{std::move(dir).value(), std::move(db).value()});
}

// One store per size for the whole program, built on first use and removed at exit. A benchmark
// that changes which memories exist puts them back before it returns.
inline Result<MemoryStore*> shared_memory_store(std::int64_t count) {
    static std::map<std::int64_t, std::unique_ptr<MemoryStore>> stores;
    auto& slot = stores[count];
    if (!slot) {
        auto built = build_memory_store(count);
        if (!built) return err(built.error());
        slot = std::move(built).value();
    }
    return slot.get();
}

}  // namespace vh::bench
