#pragma once
// What the fuzz programs share: the input as text, a silent console and a scratch store.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "database/db.hpp"

namespace vh::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The text before the first line feed and the text after it (empty without one).
std::pair<std::string_view, std::string_view> split_first_line(std::string_view text);

// Console lines are still formatted (their escaping is code under test) but dropped, so a run
// is not slowed down by printing.
void silence_console();

// A new store in memory, with a stand-in secret protector and an empty environment. Ends the
// program when it cannot be opened: every input would fail the same way.
database::Database open_scratch_store();

// Removes every memory and restarts their ids at 1, so each input meets the same store.
void empty_memories(database::Database& db);

}  // namespace vh::fuzz
