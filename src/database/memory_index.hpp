#pragma once
// The text index of the memories: an FTS5 table with the trigram tokenizer holding each
// memory's content and its tags (one row per memory, rowid = memory id), kept in step with
// `memories` and `memory_tags` by triggers. A search of three code points or more finds its
// candidates through it; the exact LIKE test then decides, so the index only has to find every
// memory that can match (it folds case wider than LIKE does, and tags are joined by a line feed).

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace vh::database {

class Database;

// Creates the index, its triggers and its rows for the memories already stored, in one
// transaction; does nothing when the index exists.
Result<void> ensure_memory_index(Database& db);

// The fewest code points a search needs to go through the index.
inline constexpr std::size_t kIndexedQueryCodePoints = 3;

// The FTS5 query finding the text as one phrase (double quotes doubled).
std::string memory_index_phrase(std::string_view text);

}  // namespace vh::database
