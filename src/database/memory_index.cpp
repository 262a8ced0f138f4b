#include "database/memory_index.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "database/db.hpp"
#include "database/read_rows.hpp"

namespace vh::database {
namespace {

// A memory's tags as one indexed text.
std::string tags_of(std::string_view id) {
    return "COALESCE((SELECT group_concat(tag, char(10)) FROM memory_tags WHERE memory_id = " +
           std::string(id) + "), '')";
}

std::string set_tags_of(std::string_view id) {
    return " UPDATE memory_text SET tags = " + tags_of(id) + " WHERE rowid = " + std::string(id) +
           ";";
}

std::string insert_row_of(std::string_view row) {
    return " INSERT INTO memory_text (rowid, content, tags) VALUES (" + std::string(row) + ".id, " +
           std::string(row) + ".content, " + tags_of(std::string(row) + ".id") + ");";
}

std::vector<std::string> index_statements() {
    return {
        "CREATE VIRTUAL TABLE memory_text USING fts5(content, tags, tokenize = 'trigram')",
        "CREATE TRIGGER memory_text_insert AFTER INSERT ON memories BEGIN" + insert_row_of("new") +
            " END",
        "CREATE TRIGGER memory_text_update AFTER UPDATE OF id, content ON memories BEGIN"
        " DELETE FROM memory_text WHERE rowid = old.id;" +
            insert_row_of("new") + " END",
        "CREATE TRIGGER memory_text_delete AFTER DELETE ON memories BEGIN"
        " DELETE FROM memory_text WHERE rowid = old.id; END",
        "CREATE TRIGGER memory_tags_insert AFTER INSERT ON memory_tags BEGIN" +
            set_tags_of("new.memory_id") + " END",
        "CREATE TRIGGER memory_tags_update AFTER UPDATE ON memory_tags BEGIN" +
            set_tags_of("old.memory_id") + set_tags_of("new.memory_id") + " END",
        // A tag deleted with its memory (the cascade) leaves nothing to update: the memory's
        // row of the index went with the memory.
        "CREATE TRIGGER memory_tags_delete AFTER DELETE ON memory_tags"
        " WHEN EXISTS (SELECT 1 FROM memories WHERE id = old.memory_id) BEGIN" +
            set_tags_of("old.memory_id") + " END",
        "INSERT INTO memory_text (rowid, content, tags) SELECT m.id, m.content, " +
            tags_of("m.id") + " FROM memories m",
    };
}

}  // namespace

Result<void> ensure_memory_index(Database& db) {
    auto exists = db.prepare(
        "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'memory_text'");
    if (!exists) return err(exists.error());
    auto count = read_single_i64(*exists);
    if (!count) return err(count.error());
    if (*count > 0) return ok();

    auto tx = Transaction::begin(db);
    if (!tx) return err(tx.error());
    for (const std::string& sql : index_statements()) {
        if (auto done = db.execute(sql); !done) return done;
    }
    return tx->commit();
}

std::string memory_index_phrase(std::string_view text) {
    std::string phrase;
    phrase.reserve(text.size() + 2);
    phrase += '"';
    for (const char c : text) {
        if (c == '"') phrase += '"';
        phrase += c;
    }
    phrase += '"';
    return phrase;
}

}  // namespace vh::database
