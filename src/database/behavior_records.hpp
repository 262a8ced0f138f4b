#pragma once
// The behaviour log (what the user had in front of them, and when) and the habits detected
// from it. Free functions over the store, so the store's main header stays as it is; the caller
// holds the store's lock.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"

namespace vh::database {

class Database;

struct BehaviorLogEntry {
    std::string process_name;
    std::string window_title;
    std::optional<std::string> browser_url;
    std::optional<std::string> active_folder;
    std::optional<std::string> active_file;
    std::string timestamp;  // UTC, "YYYY-MM-DD HH:MM:SS" as the store writes it

    friend bool operator==(const BehaviorLogEntry&, const BehaviorLogEntry&) = default;
};

struct UserHabit {
    std::string habit_type;  // "app_launch" or "browser_visit"
    std::string target;
    std::int32_t hour = 0;
    double confidence = 0.0;

    friend bool operator==(const UserHabit&, const UserHabit&) = default;
};

// {habit_type, target, hour, confidence} in field order.
OrderedJson to_json(const UserHabit& habit);
Result<UserHabit> user_habit_from_json(const Json& json);

struct BehaviorRow {
    std::string_view process_name;
    std::string_view window_title;
    std::optional<std::string_view> browser_url;
    std::optional<std::string_view> active_folder;
    std::optional<std::string_view> active_file;
};

// One log row stamped by the store with the current UTC time.
Result<void> log_behavior(Database& db, const BehaviorRow& row);
// One log row with the given timestamp text.
Result<void> log_behavior_with_timestamp(Database& db, const BehaviorRow& row,
                                         std::string_view timestamp);
// Every entry, newest first.
Result<std::vector<BehaviorLogEntry>> get_behavior_logs(Database& db);
// Hands each entry to `visit`, newest first, one row at a time (nothing else is kept).
Result<void> for_each_behavior_log(Database& db,
                                   const std::function<void(const BehaviorLogEntry&)>& visit);

Result<void> add_user_habit(Database& db, const UserHabit& habit);
Result<void> clear_user_habits(Database& db);
// Every habit, most confident first.
Result<std::vector<UserHabit>> get_all_habits(Database& db);
// The habits of the hour and of the hours just before and after it (23 before 0, 0 after 23),
// most confident first.
Result<std::vector<UserHabit>> get_habits_for_hour(Database& db, std::int32_t hour);
// The local hour as SQLite tells it; -1 when its text is not a number.
Result<std::int32_t> get_current_local_hour(Database& db);

}  // namespace vh::database
