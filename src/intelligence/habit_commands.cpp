#include "intelligence/habit_commands.hpp"

#include "app_state.hpp"
#include "ipc/locked_store.hpp"
#include "database/behavior_records.hpp"
#include "diag/diag.hpp"
#include "intelligence/behavior_model.hpp"
#include "intelligence/pattern_detector.hpp"

namespace vh::intelligence {
namespace {

Result<OrderedJson> habit_list(Result<std::vector<database::UserHabit>> habits) {
    if (!habits) return err(habits.error());
    OrderedJson list = OrderedJson::array();
    for (const auto& habit : *habits) list.push_back(database::to_json(habit));
    return list;
}

}  // namespace

Result<OrderedJson> get_learned_habits(const ipc::CommandCall& call) {
    auto db = ipc::locked_store(call);
    if (!db) return err(db.error());
    return habit_list(database::get_all_habits(**db));
}

Result<OrderedJson> trigger_habit_sweep(const ipc::CommandCall& call) {
    auto db = ipc::locked_store(call);
    if (!db) return err(db.error());
    if (auto swept = pattern_detector::detect_patterns(**db); !swept) return err(swept.error());
    diag::out("HabitEngine: Manual habit detection sweep completed.");
    return ipc::nothing();
}

Result<OrderedJson> get_habit_predictions(const ipc::CommandCall& call) {
    auto db = ipc::locked_store(call);
    if (!db) return err(db.error());
    const auto hour = database::get_current_local_hour(**db);
    if (!hour) return err(hour.error());
    if (*hour < 0) return err("Failed to query current local hour");
    return habit_list(behavior_model::predict_next_action(**db, *hour));
}

}  // namespace vh::intelligence
