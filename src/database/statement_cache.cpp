#include "database/statement_cache.hpp"

#include <climits>

#include <sqlite3.h>

namespace vh::database {
namespace {

Result<sqlite3_stmt*> prepare_raw(sqlite3* db, std::string_view sql, unsigned flags) {
    if (sql.size() > static_cast<std::size_t>(INT_MAX)) return err("statement too long");
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags, &stmt,
                                      nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return err(sqlite3_errmsg(db));
    }
    if (stmt == nullptr) return err("empty statement");
    return stmt;
}

}  // namespace

StatementCache::~StatementCache() {
    for (auto& [sql, entry] : entries_) sqlite3_finalize(entry->stmt);
}

void StatementCache::give_back(void* entry, sqlite3_stmt* /*stmt*/) {
    static_cast<Entry*>(entry)->in_use = false;
}

Result<Statement> StatementCache::prepare_once(sqlite3* db, std::string_view sql) {
    auto stmt = prepare_raw(db, sql, 0);
    if (!stmt) return err(stmt.error());
    return Statement(db, *stmt, nullptr, nullptr);
}

Result<Statement> StatementCache::acquire(std::string_view sql) {
    auto found = entries_.find(sql);
    if (found == entries_.end()) {
        auto stmt = prepare_raw(db_, sql, SQLITE_PREPARE_PERSISTENT);
        if (!stmt) return err(stmt.error());
        auto entry = std::make_unique<Entry>();
        entry->stmt = *stmt;
        found = entries_.emplace(std::string(sql), std::move(entry)).first;
    }
    Entry& entry = *found->second;
    if (entry.in_use) return prepare_once(db_, sql);
    entry.in_use = true;
    return Statement(db_, entry.stmt, &StatementCache::give_back, &entry);
}

}  // namespace vh::database
