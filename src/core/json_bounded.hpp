#pragma once
// Reading outside JSON with a bound on nesting. Copying, printing and comparing values recurse
// once per level of arrays and objects, so a value from outside is refused past a fixed depth
// before anything walks it.

#include <cstddef>
#include <string_view>

#include "core/json.hpp"

namespace vh {

// The start of the error of a value nested too deep.
inline constexpr std::string_view kNestedTooDeep = "nested deeper than ";

// As parse_json, but a value with arrays and objects nested more than max_depth levels deep
// fails with "nested deeper than <max_depth> levels" as soon as the reader gets there.
Result<Json> parse_json_bounded(std::string_view text, std::size_t max_depth);

}  // namespace vh
