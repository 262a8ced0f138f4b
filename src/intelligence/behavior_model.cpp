#include "intelligence/behavior_model.hpp"

namespace vh::intelligence::behavior_model {

Result<std::vector<database::UserHabit>> predict_next_action(database::Database& db,
                                                             std::int32_t hour) {
    return database::get_habits_for_hour(db, hour);
}

}  // namespace vh::intelligence::behavior_model
