#include "database/transaction.hpp"

#include <string>
#include <utility>

#include "database/db.hpp"

namespace vh::database {
namespace {

std::string savepoint_name(int depth) { return "vh_savepoint_" + std::to_string(depth); }

// Transactions are frequent, so their few statement texts stay prepared in the cache.
Result<void> run(Database& db, const std::string& sql) {
    auto stmt = db.prepare(sql);
    if (!stmt) return err(stmt.error());
    return stmt->run();
}

}  // namespace

Result<Transaction> Transaction::begin(Database& db) {
    const int depth = db.transaction_depth_ + 1;
    const std::string sql =
        depth == 1 ? std::string("BEGIN IMMEDIATE") : "SAVEPOINT " + savepoint_name(depth);
    if (auto begun = run(db, sql); !begun) return err(begun.error());
    db.transaction_depth_ = depth;
    return Transaction(db, depth);
}

Transaction::Transaction(Transaction&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), depth_(std::exchange(other.depth_, 0)) {}

Transaction::~Transaction() {
    if (db_ != nullptr) roll_back();
}

Result<void> Transaction::commit() {
    if (db_ == nullptr) return err("transaction already ended");
    const std::string sql =
        depth_ == 1 ? std::string("COMMIT") : "RELEASE " + savepoint_name(depth_);
    if (auto done = run(*db_, sql); !done) return err(done.error());
    db_->transaction_depth_ = depth_ - 1;
    db_ = nullptr;
    return ok();
}

void Transaction::roll_back() noexcept {
    // A failed rollback (SQLite may already have rolled back after an error) leaves nothing to
    // undo, so its result is not needed.
    if (depth_ == 1) {
        (void)run(*db_, "ROLLBACK");
    } else {
        const std::string name = savepoint_name(depth_);
        (void)run(*db_, "ROLLBACK TO " + name);
        (void)run(*db_, "RELEASE " + name);
    }
    db_->transaction_depth_ = depth_ - 1;
    db_ = nullptr;
}

}  // namespace vh::database
