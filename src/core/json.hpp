#pragma once
// JSON types of the project. Json keeps object members sorted (maps); OrderedJson keeps
// insertion order (records with a fixed field order).

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace vh {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Parses one JSON value; only white space may follow it. The error is the reader's own text.
Result<Json> parse_json(std::string_view text);
Result<OrderedJson> parse_ordered_json(std::string_view text);
// As parse_ordered_json, but an object that names a key twice is refused with "duplicate field
// `<key>`" (the plain reader would keep the last one silently).
Result<OrderedJson> parse_ordered_json_unique(std::string_view text);

// Compact form; invalid UTF-8 inside strings becomes U+FFFD instead of throwing.
std::string dump_compact(const Json& value);
std::string dump_compact(const OrderedJson& value);

}  // namespace vh
