#pragma once
// SQL functions of the memory store, so the decay sweep runs as set-based statements with the
// one definition of decay in memory_ranking:
//   vh_memory_decay(importance, hours)     the decay after `hours` without recall;
//   vh_memory_forgotten(importance, hours) 1 when that decay puts the memory past the deletion
//                                          bound, else 0.
// An importance that is not a number (NULL, text) reads as unreadable, hours that are not a
// number as 0, as the sweep has always read its rows.

#include <string>

struct sqlite3;

namespace vh::database {

// The SQLite error text when a function cannot be registered, else empty.
std::string register_memory_functions(sqlite3* db);

}  // namespace vh::database
