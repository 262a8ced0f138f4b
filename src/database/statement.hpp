#pragma once
// A prepared statement in use. Database::prepare hands one out from the connection's cache;
// when the Statement goes away the prepared statement is reset, its bindings are cleared and it
// goes back to the cache, so no read stays open between calls.
//
// Binding: parameters are 1-based, as in the SQL text (?1, ?2, ...). Bound text is cleaned with
// text::utf8_lossy. A failed bind is kept and reported by the next step()/run().
//
// Reading: columns are 0-based. The strict readers accept only their storage class (text: TEXT;
// integer: INTEGER; real: INTEGER or REAL) and fail with
// "column {name}: expected {text|integer|real}, found {NULL|integer|real|text|blob}".
// The lenient readers give a fallback instead of an error, for the columns whose reading rule
// names one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace vh::database {

class Statement {
public:
    // Takes a prepared statement. `release` is called with it when this object goes away (after
    // the reset), or, when null, the statement is finalized.
    using Release = void (*)(void* owner, sqlite3_stmt* stmt);
    Statement(sqlite3* db, sqlite3_stmt* stmt, Release release, void* owner) noexcept
        : db_(db), stmt_(stmt), release_(release), owner_(owner) {}

    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Binders; each returns *this so calls chain.
    Statement& bind_text(int index, std::string_view text);
    Statement& bind_i64(int index, std::int64_t value);
    Statement& bind_double(int index, double value);
    Statement& bind_null(int index);
    // Text when present, NULL when absent.
    Statement& bind_optional_text(int index, std::optional<std::string_view> text);
    // 1 or 0.
    Statement& bind_bool(int index, bool value);

    // Runs to the next row: true when a row is ready to read, false when the statement is done.
    // The error is SQLite's message unchanged (or the first failed bind's).
    Result<bool> step();
    // Runs the statement to its end, ignoring any rows (INSERT, UPDATE, DDL).
    Result<void> run();

    // Strict readers of the current row.
    Result<std::string> read_text(int column) const;
    Result<std::optional<std::string>> read_optional_text(int column) const;  // NULL -> none
    Result<std::int64_t> read_i64(int column) const;
    Result<std::int32_t> read_i32(int column) const;  // INTEGER within i32
    Result<double> read_real(int column) const;
    Result<bool> read_bool(int column) const;  // INTEGER, true when not 0

    // Lenient readers: the fallback when the value cannot be read strictly.
    double read_real_or(int column, double fallback) const;
    std::int32_t read_i32_or(int column, std::int32_t fallback) const;

    // The column's name in the result, as the error texts use it.
    std::string column_name(int column) const;

private:
    Result<void> storage_is(int column, int wanted, int also_accepted, const char* expected) const;
    void note_bind(int code);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    Release release_ = nullptr;
    void* owner_ = nullptr;
    std::optional<std::string> bind_error_;
};

// Reads the columns of one row in turn, keeping the first error so that a whole record can be
// built in one expression:
//     RowReader row(stmt);
//     Correction c{row.text(0), row.text(1), row.text(2)};
//     if (!row.ok()) return err(row.error());
// After an error every later read returns a default value.
class RowReader {
public:
    explicit RowReader(const Statement& stmt) : stmt_(stmt) {}

    std::string text(int column);
    std::optional<std::string> optional_text(int column);
    std::int64_t i64(int column);
    std::int32_t i32(int column);
    double real(int column);
    bool boolean(int column);
    double real_or(int column, double fallback) { return stmt_.read_real_or(column, fallback); }
    std::int32_t i32_or(int column, std::int32_t fallback) {
        return stmt_.read_i32_or(column, fallback);
    }

    bool ok() const { return !error_.has_value(); }
    const std::string& error() const;

private:
    template <class T>
    T take(Result<T> value);

    const Statement& stmt_;
    std::optional<std::string> error_;
};

}  // namespace vh::database
