#pragma once
// Transaction guard. The outermost guard of a connection runs BEGIN IMMEDIATE ... COMMIT; a
// guard begun while another is open runs SAVEPOINT ... RELEASE. A guard that goes away without
// a successful commit() rolls back what was done under it (ROLLBACK, or ROLLBACK TO and RELEASE
// for a nested one). Guards of one connection must end in reverse order of their begin.

#include "core/result.hpp"

namespace vh::database {

class Database;

class Transaction {
public:
    static Result<Transaction> begin(Database& db);

    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    // Makes the work permanent (or, when nested, part of the enclosing transaction). After a
    // failure the guard stays open and still rolls back when it goes away.
    Result<void> commit();

private:
    Transaction(Database& db, int depth) : db_(&db), depth_(depth) {}
    void roll_back() noexcept;

    Database* db_ = nullptr;
    int depth_ = 0;  // 1 for the outermost guard
};

}  // namespace vh::database
