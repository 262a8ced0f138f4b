#pragma once
// The texts the memory engine exchanges with the language model: the three prompts, the two
// memory lists they carry, and the reading of the model's answer (fences off, then one JSON
// array).

#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "database/memory_records.hpp"

namespace vh::intelligence::memory_engine {

// Trims white space, removes leading "```json" fences, then leading and trailing "```" fences
// (each as often as it repeats), and trims again.
std::string clean_reply(std::string_view reply);

// True for a cleaned reply that asks for nothing: empty or exactly "[]".
bool is_empty_reply(std::string_view cleaned);

// The cleaned reply as one JSON array with only white space after it. Text that is not JSON
// fails with the parser's message; other JSON with "expected a JSON array".
Result<Json> parse_reply_array(std::string_view cleaned);

// Asks for the lasting facts of one dialogue turn as a JSON array of
// {"content", "tags", "importance"}. Both texts are inserted as they are.
std::string extraction_prompt(std::string_view user_text, std::string_view reply);

// Asks for a markdown weekly summary of the listed memories.
std::string summary_prompt(std::string_view memory_list);

// Asks for MERGE and DELETE actions over the listed memories.
std::string consolidation_prompt(std::string_view memory_list);

// "- {content} (importance: {shortest}, decay: {two decimals}, recalled: {n} times)\n" per row.
std::string summary_memory_list(const std::vector<database::MemorySummary>& memories);

// "ID {id}: \"{content}\" (importance: {shortest})\n" per row.
std::string consolidation_memory_list(const std::vector<database::MemoryRow>& memories);

}  // namespace vh::intelligence::memory_engine
