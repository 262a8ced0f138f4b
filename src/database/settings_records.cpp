// Settings, user preferences, the dialogue record and the calendar.

#include <algorithm>
#include <mutex>
#include <set>
#include <string>

#include "core/never_destroyed.hpp"
#include "database/db.hpp"
#include "database/read_rows.hpp"
#include "diag/diag.hpp"
#include "text/unicode.hpp"

namespace vh::database {
namespace {

// The one setting kept protected at rest.
constexpr std::string_view kSecretKey = "groq_api_key";

// The value column of a key/value table's row, or none without a row.
Result<std::optional<std::string>> read_value(Database& db, std::string_view sql,
                                              std::string_view key) {
    auto stmt = db.prepare(sql);
    if (!stmt) return err(stmt.error());
    stmt->bind_text(1, key);
    auto row = stmt->step();
    if (!row) return err(row.error());
    if (!*row) return std::optional<std::string>{};
    auto value = stmt->read_text(0);
    if (!value) return err(value.error());
    return std::optional<std::string>(std::move(value).value());
}

Result<void> write_value(Database& db, std::string_view sql, std::string_view key,
                         std::string_view value) {
    auto stmt = db.prepare(sql);
    if (!stmt) return err(stmt.error());
    stmt->bind_text(1, key).bind_text(2, value);
    return stmt->run();
}

// Says once per process for each sealed text that it no longer opens, so that the many readers
// of the key (every language-model call) do not repeat the line.
void report_unopenable_secret(const std::string& stored) {
    struct Reported {
        std::mutex mutex;
        std::set<std::string> texts;
    };
    auto& reported = never_destroyed<Reported>();
    {
        const std::lock_guard lock(reported.mutex);
        if (!reported.texts.insert(stored).second) return;
    }
    diag::err(
        "Settings: the stored Groq API key can no longer be unsealed (its secret key file was "
        "lost or replaced); it is treated as not set: enter the key again in settings.");
}

// "+{n} minutes", refusing a negative count.
Result<std::string> minutes_modifier(std::int64_t minutes) {
    if (minutes < 0) return err("minutes must not be negative");
    return "+" + std::to_string(minutes) + " minutes";
}

}  // namespace

Result<std::optional<std::string>> Database::get_setting(std::string_view key) {
    auto stored = read_value(*this, "SELECT value FROM settings WHERE key = ?1", key);
    if (!stored || !*stored) return stored;
    std::string value = std::move(**stored);
    if (text::trim(value).empty()) return std::optional<std::string>{};
    if (key == kSecretKey) {
        if (auto plain = protector_->unprotect(value)) {
            value = std::move(*plain);
        } else if (protector_->is_sealed(value)) {
            // Sealed under a key this user no longer has: sending the sealed text as the key
            // could only fail, so the key counts as not set until it is entered again.
            report_unopenable_secret(value);
            return std::optional<std::string>{};
        }
        // Otherwise a key kept in clear by an older version: used as stored until the next
        // save seals it (seal_secret_kept_in_clear).
        if (text::trim(value).empty()) return std::optional<std::string>{};
    }
    return std::optional<std::string>(std::move(value));
}

Result<void> Database::set_setting(std::string_view key, std::string_view value) {
    std::string stored(value);
    if (key == kSecretKey && !value.empty()) {
        auto protected_value = protector_->protect(value);
        if (!protected_value) return err(protected_value.error());
        stored = std::move(protected_value).value();
    }
    return write_value(*this, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", key,
                       stored);
}

Result<void> Database::seal_secret_kept_in_clear() {
    auto stored =
        read_value(*this, "SELECT value FROM settings WHERE key = ?1", kSecretKey);
    if (!stored) return err(stored.error());
    if (!*stored || text::trim(**stored).empty() || protector_->is_sealed(**stored)) return ok();
    return set_setting(kSecretKey, **stored);
}

Result<std::optional<std::string>> Database::get_user_preference(std::string_view key) {
    return read_value(*this, "SELECT value FROM user_preferences WHERE key = ?1", key);
}

Result<void> Database::set_user_preference(std::string_view key, std::string_view value) {
    return write_value(*this,
                       "INSERT OR REPLACE INTO user_preferences (key, value) VALUES (?1, ?2)", key,
                       value);
}

Result<void> Database::add_conversation_entry(std::string_view sender, std::string_view message) {
    if (auto done = write_value(*this,
                                "INSERT INTO conversations (sender, message) VALUES (?1, ?2)",
                                sender, message);
        !done) {
        return done;
    }
    // Only the history is ever read back, and a lost history line must not fail the turn.
    (void)add_conversation_history(sender, message);
    return ok();
}

Result<void> Database::add_conversation_history(std::string_view sender,
                                                std::string_view message) {
    return write_value(*this, "INSERT INTO conversation_history (sender, message) VALUES (?1, ?2)",
                       sender, message);
}

Result<std::vector<ConversationEntry>> Database::get_conversation_history(std::uint32_t limit) {
    auto stmt = prepare(
        "SELECT id, timestamp, sender, message FROM conversation_history"
        " ORDER BY id DESC LIMIT ?1");
    if (!stmt) return err(stmt.error());
    stmt->bind_i64(1, limit);
    auto entries = read_rows(*stmt, [](RowReader& row) {
        return ConversationEntry{row.i64(0), row.text(1), row.text(2), row.text(3)};
    });
    if (entries) std::reverse(entries->begin(), entries->end());  // oldest first
    return entries;
}

Result<void> Database::add_calendar_event(std::string_view title, std::int64_t minutes,
                                          std::string_view description) {
    auto modifier = minutes_modifier(minutes);
    if (!modifier) return err(modifier.error());
    auto stmt = prepare(
        "INSERT INTO calendar_events (title, start_time, description)"
        " VALUES (?1, datetime('now', ?2), ?3)");
    if (!stmt) return err(stmt.error());
    stmt->bind_text(1, title).bind_text(2, *modifier).bind_text(3, description);
    return stmt->run();
}

Result<std::vector<CalendarEvent>> Database::get_upcoming_meetings(std::int64_t minutes) {
    auto modifier = minutes_modifier(minutes);
    if (!modifier) return err(modifier.error());
    auto stmt = prepare(
        "SELECT id, title, start_time, description FROM calendar_events\n"
        "WHERE start_time >= datetime('now') AND start_time <= datetime('now', ?1)");
    if (!stmt) return err(stmt.error());
    stmt->bind_text(1, *modifier);
    return read_rows(*stmt, [](RowReader& row) {
        return CalendarEvent{row.i64(0), row.text(1), row.text(2), row.optional_text(3)};
    });
}

}  // namespace vh::database
