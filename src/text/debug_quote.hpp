#pragma once
// The quoted, escaped form of a text used in console lines and some replies: double quotes,
// backslash escapes for quote, backslash, \n \r \t \0, and \u{hex} for invisible characters.

#include <string>
#include <string_view>
#include <vector>

namespace vh::text {

std::string debug_quote(std::string_view text);

// ["a", "b"]
std::string debug_quote_list(const std::vector<std::string>& items);

}  // namespace vh::text
