#include "database/statement.hpp"

#include <limits>
#include <utility>

#include <sqlite3.h>

#include "text/utf8.hpp"

namespace vh::database {
namespace {

const char* storage_name(int type) {
    switch (type) {
        case SQLITE_INTEGER: return "integer";
        case SQLITE_FLOAT: return "real";
        case SQLITE_TEXT: return "text";
        case SQLITE_BLOB: return "blob";
        default: return "NULL";
    }
}

bool fits_i32(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      release_(std::exchange(other.release_, nullptr)),
      owner_(std::exchange(other.owner_, nullptr)),
      bind_error_(std::move(other.bind_error_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        Statement gone(std::move(*this));
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
        release_ = std::exchange(other.release_, nullptr);
        owner_ = std::exchange(other.owner_, nullptr);
        bind_error_ = std::move(other.bind_error_);
    }
    return *this;
}

Statement::~Statement() {
    if (stmt_ == nullptr) return;
    if (release_ == nullptr) {
        sqlite3_finalize(stmt_);
        return;
    }
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    release_(owner_, stmt_);
}

void Statement::note_bind(int code) {
    if (code != SQLITE_OK && !bind_error_) bind_error_ = sqlite3_errmsg(db_);
}

Statement& Statement::bind_text(int index, std::string_view text) {
    std::string clean = text::utf8_lossy(text);
    note_bind(sqlite3_bind_text64(stmt_, index, clean.data(), clean.size(), SQLITE_TRANSIENT,
                                  SQLITE_UTF8));
    return *this;
}

Statement& Statement::bind_i64(int index, std::int64_t value) {
    note_bind(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::bind_double(int index, double value) {
    note_bind(sqlite3_bind_double(stmt_, index, value));
    return *this;
}

Statement& Statement::bind_null(int index) {
    note_bind(sqlite3_bind_null(stmt_, index));
    return *this;
}

Statement& Statement::bind_optional_text(int index, std::optional<std::string_view> text) {
    return text ? bind_text(index, *text) : bind_null(index);
}

Statement& Statement::bind_bool(int index, bool value) { return bind_i64(index, value ? 1 : 0); }

Result<bool> Statement::step() {
    if (bind_error_) return err(*bind_error_);
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return err(sqlite3_errmsg(db_));
}

Result<void> Statement::run() {
    for (;;) {
        auto row = step();
        if (!row) return err(row.error());
        if (!*row) return ok();
    }
}

std::string Statement::column_name(int column) const {
    const char* name = sqlite3_column_name(stmt_, column);
    return name != nullptr ? name : std::to_string(column);
}

Result<void> Statement::storage_is(int column, int wanted, int also_accepted,
                                   const char* expected) const {
    const int type = sqlite3_column_type(stmt_, column);
    if (type == wanted || type == also_accepted) return ok();
    return err("column " + column_name(column) + ": expected " + expected + ", found " +
               storage_name(type));
}

Result<std::string> Statement::read_text(int column) const {
    if (auto is = storage_is(column, SQLITE_TEXT, SQLITE_TEXT, "text"); !is) {
        return err(is.error());
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const std::string_view value(bytes != nullptr ? bytes : "",
                                 static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
    // Text written by other programs may not be UTF-8; it is repaired rather than refused.
    if (text::is_valid_utf8(value)) return std::string(value);
    return text::utf8_lossy(value);
}

Result<std::optional<std::string>> Statement::read_optional_text(int column) const {
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::optional<std::string>{};
    auto value = read_text(column);
    if (!value) return err(value.error());
    return std::optional<std::string>(std::move(value).value());
}

Result<std::int64_t> Statement::read_i64(int column) const {
    if (auto is = storage_is(column, SQLITE_INTEGER, SQLITE_INTEGER, "integer"); !is) {
        return err(is.error());
    }
    return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, column));
}

Result<std::int32_t> Statement::read_i32(int column) const {
    auto value = read_i64(column);
    if (!value) return err(value.error());
    if (!fits_i32(*value)) {
        return err("column " + column_name(column) + ": integer " + std::to_string(*value) +
                   " is out of range");
    }
    return static_cast<std::int32_t>(*value);
}

Result<double> Statement::read_real(int column) const {
    if (auto is = storage_is(column, SQLITE_FLOAT, SQLITE_INTEGER, "real"); !is) {
        return err(is.error());
    }
    return sqlite3_column_double(stmt_, column);
}

Result<bool> Statement::read_bool(int column) const {
    auto value = read_i64(column);
    if (!value) return err(value.error());
    return *value != 0;
}

double Statement::read_real_or(int column, double fallback) const {
    return read_real(column).value_or(fallback);
}

std::int32_t Statement::read_i32_or(int column, std::int32_t fallback) const {
    return read_i32(column).value_or(fallback);
}

template <class T>
T RowReader::take(Result<T> value) {
    if (error_) return T{};
    if (!value) {
        error_ = value.error();
        return T{};
    }
    return std::move(value).value();
}

std::string RowReader::text(int column) {
    return error_ ? std::string{} : take(stmt_.read_text(column));
}
std::optional<std::string> RowReader::optional_text(int column) {
    return error_ ? std::nullopt : take(stmt_.read_optional_text(column));
}
std::int64_t RowReader::i64(int column) { return error_ ? 0 : take(stmt_.read_i64(column)); }
std::int32_t RowReader::i32(int column) { return error_ ? 0 : take(stmt_.read_i32(column)); }
double RowReader::real(int column) { return error_ ? 0.0 : take(stmt_.read_real(column)); }
bool RowReader::boolean(int column) { return error_ ? false : take(stmt_.read_bool(column)); }

const std::string& RowReader::error() const {
    static const std::string none;
    return error_ ? *error_ : none;
}

}  // namespace vh::database
