#pragma once
// The prepared statements of one connection, keyed by their SQL text. A statement is prepared on
// first use and kept until the connection closes. When the cached statement for a text is already
// in use (a query run while the same query is being read), a private copy is prepared for the
// caller and finalized after use.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "database/statement.hpp"

namespace vh::database {

class StatementCache {
public:
    explicit StatementCache(sqlite3* db) : db_(db) {}
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache();  // finalizes every cached statement

    Result<Statement> acquire(std::string_view sql);

    // A statement prepared for one use only, finalized when the Statement goes away.
    static Result<Statement> prepare_once(sqlite3* db, std::string_view sql);

private:
    struct Entry {
        sqlite3_stmt* stmt = nullptr;
        bool in_use = false;
    };
    static void give_back(void* entry, sqlite3_stmt* stmt);

    sqlite3* db_;
    std::map<std::string, std::unique_ptr<Entry>, std::less<>> entries_;
};

}  // namespace vh::database
