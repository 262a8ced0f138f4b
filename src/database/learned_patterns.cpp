// Learned patterns: one row per (pattern type, key), reinforced each time the key is recorded.

#include <algorithm>
#include <string>

#include "database/db.hpp"
#include "database/read_rows.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::database {
namespace {

// Confidence gained per recorded use, capped at 1.
constexpr double kConfidenceStep = 0.15;

std::string normalise(std::string_view text) {
    return text::trim(text::to_lower(text::utf8_lossy(text)));
}

}  // namespace

Result<void> Database::record_learned_pattern(std::string_view pattern_type,
                                              std::string_view key_name,
                                              std::string_view val_name) {
    const std::string key = normalise(key_name);
    const std::string value = normalise(val_name);

    auto count =
        prepare("SELECT COUNT(*) FROM learned_patterns WHERE pattern_type = ?1 AND key_name = ?2");
    if (!count) return err(count.error());
    count->bind_text(1, pattern_type).bind_text(2, key);
    auto existing = read_single_i64(*count);
    if (!existing) return err(existing.error());

    if (*existing < 1) {
        auto insert = prepare(
            "INSERT INTO learned_patterns "
            "(pattern_type, key_name, val_name, frequency, confidence) "
            "VALUES (?1, ?2, ?3, 1, 0.15)");
        if (!insert) return err(insert.error());
        return insert->bind_text(1, pattern_type).bind_text(2, key).bind_text(3, value).run();
    }

    auto select =
        prepare("SELECT frequency FROM learned_patterns WHERE pattern_type = ?1 AND key_name = ?2");
    if (!select) return err(select.error());
    select->bind_text(1, pattern_type).bind_text(2, key);
    if (auto row = select->step(); !row) return err(row.error());
    auto frequency = select->read_i64(0);
    if (!frequency) return err(frequency.error());
    const std::int64_t uses = *frequency + 1;
    const double confidence = std::min(static_cast<double>(uses) * kConfidenceStep, 1.0);

    auto update = prepare(
        "UPDATE learned_patterns SET val_name = ?1, frequency = ?2, confidence = ?3, "
        "last_used = CURRENT_TIMESTAMP WHERE pattern_type = ?4 AND key_name = ?5");
    if (!update) return err(update.error());
    return update->bind_text(1, value)
        .bind_i64(2, uses)
        .bind_double(3, confidence)
        .bind_text(4, pattern_type)
        .bind_text(5, key)
        .run();
}

Result<std::vector<LearnedPattern>> Database::get_learned_patterns(std::string_view pattern_type) {
    auto stmt = prepare(
        "SELECT key_name, val_name, confidence FROM learned_patterns WHERE pattern_type = ?1");
    if (!stmt) return err(stmt.error());
    stmt->bind_text(1, pattern_type);
    return read_rows(*stmt, [](RowReader& row) {
        return LearnedPattern{row.text(0), row.text(1), row.real(2)};
    });
}

std::optional<std::string> Database::get_preferred_app(std::string_view category) {
    auto stmt = prepare(
        "SELECT val_name FROM learned_patterns WHERE pattern_type = 'preferred_app' "
        "AND key_name = ?1 ORDER BY frequency DESC LIMIT 1");
    if (!stmt) return std::nullopt;
    stmt->bind_text(1, normalise(category));
    auto row = stmt->step();
    if (!row || !*row) return std::nullopt;
    auto value = stmt->read_text(0);
    if (!value) return std::nullopt;
    return std::move(value).value();
}

std::optional<std::string> Database::corrected_preferred_app(std::string_view category) {
    auto preferred = get_preferred_app(category);
    if (!preferred) return std::nullopt;
    auto stmt = prepare("SELECT corrected_input FROM corrections WHERE associated_intent = ?1");
    if (!stmt) return std::nullopt;
    stmt->bind_text(1, "launch_app");
    bool named = false;
    const auto read = for_each_row(*stmt, [&](const Statement& row) {
        const auto corrected = row.read_text(0);
        named = corrected && normalise(*corrected) == *preferred;
        return !named;
    });
    if (!read || !named) return std::nullopt;
    return preferred;
}

}  // namespace vh::database
