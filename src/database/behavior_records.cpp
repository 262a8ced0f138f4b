#include "database/behavior_records.hpp"

#include <charconv>
#include <utility>

#include "database/db.hpp"
#include "database/read_rows.hpp"

namespace vh::database {
namespace {

Statement& bind_row(Statement& stmt, const BehaviorRow& row) {
    return stmt.bind_text(1, row.process_name)
        .bind_text(2, row.window_title)
        .bind_optional_text(3, row.browser_url)
        .bind_optional_text(4, row.active_folder)
        .bind_optional_text(5, row.active_file);
}

UserHabit read_habit(RowReader& row) {
    return UserHabit{row.text(0), row.text(1), static_cast<std::int32_t>(row.i64(2)),
                     row.real(3)};
}

Result<std::vector<UserHabit>> read_habits(Statement& stmt) { return read_rows(stmt, read_habit); }

constexpr std::string_view kReadLog =
    "SELECT process_name, window_title, browser_url, active_folder, active_file, timestamp"
    " FROM behavior_logs ORDER BY id DESC";

BehaviorLogEntry read_entry(RowReader& row) {
    return BehaviorLogEntry{row.text(0),          row.text(1),          row.optional_text(2),
                            row.optional_text(3), row.optional_text(4), row.text(5)};
}

}  // namespace

OrderedJson to_json(const UserHabit& habit) {
    OrderedJson json = OrderedJson::object();
    json["habit_type"] = habit.habit_type;
    json["target"] = habit.target;
    json["hour"] = habit.hour;
    json["confidence"] = habit.confidence;
    return json;
}

Result<UserHabit> user_habit_from_json(const Json& json) {
    if (!json.is_object()) return err("invalid type: expected struct UserHabit");
    const auto field = [&](const char* key) -> const Json* {
        const auto found = json.find(key);
        return found == json.end() ? nullptr : &*found;
    };
    const Json* type = field("habit_type");
    const Json* target = field("target");
    const Json* hour = field("hour");
    const Json* confidence = field("confidence");
    if (type == nullptr || !type->is_string()) return err("missing field `habit_type`");
    if (target == nullptr || !target->is_string()) return err("missing field `target`");
    if (hour == nullptr || !hour->is_number_integer()) return err("missing field `hour`");
    if (confidence == nullptr || !confidence->is_number()) return err("missing field `confidence`");
    return UserHabit{type->get<std::string>(), target->get<std::string>(),
                     hour->get<std::int32_t>(), confidence->get<double>()};
}

Result<void> log_behavior(Database& db, const BehaviorRow& row) {
    auto stmt = db.prepare(
        "INSERT INTO behavior_logs (process_name, window_title, browser_url, active_folder,"
        " active_file) VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!stmt) return err(stmt.error());
    return bind_row(*stmt, row).run();
}

Result<void> log_behavior_with_timestamp(Database& db, const BehaviorRow& row,
                                         std::string_view timestamp) {
    auto stmt = db.prepare(
        "INSERT INTO behavior_logs (process_name, window_title, browser_url, active_folder,"
        " active_file, timestamp) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    if (!stmt) return err(stmt.error());
    return bind_row(*stmt, row).bind_text(6, timestamp).run();
}

Result<std::vector<BehaviorLogEntry>> get_behavior_logs(Database& db) {
    auto stmt = db.prepare(kReadLog);
    if (!stmt) return err(stmt.error());
    return read_rows(*stmt, read_entry);
}

Result<void> for_each_behavior_log(Database& db,
                                   const std::function<void(const BehaviorLogEntry&)>& visit) {
    auto stmt = db.prepare(kReadLog);
    if (!stmt) return err(stmt.error());
    for (;;) {
        auto has_row = stmt->step();
        if (!has_row) return err(has_row.error());
        if (!*has_row) return ok();
        RowReader row(*stmt);
        const BehaviorLogEntry entry = read_entry(row);
        if (!row.ok()) return err(row.error());
        visit(entry);
    }
}

Result<void> add_user_habit(Database& db, const UserHabit& habit) {
    auto stmt = db.prepare(
        "INSERT OR REPLACE INTO user_habits (habit_type, target, hour, confidence,"
        " last_detected_at) VALUES (?1, ?2, ?3, ?4, CURRENT_TIMESTAMP)");
    if (!stmt) return err(stmt.error());
    return stmt->bind_text(1, habit.habit_type)
        .bind_text(2, habit.target)
        .bind_i64(3, habit.hour)
        .bind_double(4, habit.confidence)
        .run();
}

Result<void> clear_user_habits(Database& db) {
    auto stmt = db.prepare("DELETE FROM user_habits");
    if (!stmt) return err(stmt.error());
    return stmt->run();
}

Result<std::vector<UserHabit>> get_all_habits(Database& db) {
    auto stmt = db.prepare(
        "SELECT habit_type, target, hour, confidence FROM user_habits ORDER BY confidence DESC");
    if (!stmt) return err(stmt.error());
    return read_habits(*stmt);
}

Result<std::vector<UserHabit>> get_habits_for_hour(Database& db, std::int32_t hour) {
    auto stmt = db.prepare(
        "SELECT habit_type, target, hour, confidence FROM user_habits"
        " WHERE hour = ?1 OR hour = ?2 OR hour = ?3 ORDER BY confidence DESC");
    if (!stmt) return err(stmt.error());
    const std::int32_t before = hour == 0 ? 23 : hour - 1;
    const std::int32_t after = hour == 23 ? 0 : hour + 1;
    stmt->bind_i64(1, hour).bind_i64(2, before).bind_i64(3, after);
    return read_habits(*stmt);
}

Result<std::int32_t> get_current_local_hour(Database& db) {
    auto stmt = db.prepare("SELECT strftime('%H', 'now', 'localtime')");
    if (!stmt) return err(stmt.error());
    auto has_row = stmt->step();
    if (!has_row) return err(has_row.error());
    if (!*has_row) return err("query returned no rows");
    auto text = stmt->read_text(0);
    if (!text) return err(text.error());
    std::int32_t hour = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), hour);
    if (ec != std::errc() || end != text->data() + text->size()) return -1;
    return hour;
}

}  // namespace vh::database
