#pragma once
// The store's schema and start content, brought up to date by every open.

#include "core/result.hpp"
#include "platform/env.hpp"

namespace vh::database {

class Database;

// Creates the 20 tables (and the one added index) where missing, adds the columns older stores
// lack, seeds the display graph when `nodes` is empty and the four settings when the key row is
// missing (GROQ_API_KEY is read from `env`). Each seeding is one transaction. On a complete
// store nothing is written.
Result<void> initialize_schema(Database& db, const platform::Env& env);

}  // namespace vh::database
