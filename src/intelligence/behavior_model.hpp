#pragma once
// What the user is likely to do around an hour, from the stored habits.

#include <cstdint>
#include <vector>

#include "core/result.hpp"
#include "database/behavior_records.hpp"
#include "database/db.hpp"

namespace vh::intelligence::behavior_model {

// The habits of the hour and of the hours just before and after it, most confident first.
// The caller holds the store's lock.
Result<std::vector<database::UserHabit>> predict_next_action(database::Database& db,
                                                             std::int32_t hour);

}  // namespace vh::intelligence::behavior_model
