#pragma once
// The quoted, escaped form of a text used in console lines and some replies: double quotes,
// backslash escapes for quote, backslash, \n \r \t \0, and \u{hex} for invisible characters.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh::text {

std::string debug_quote(std::string_view text);

// Some("...") with the quoted form of a present value; None for an absent one.
std::string debug_option(std::optional<std::string_view> value);

// ["a", "b"]
std::string debug_quote_list(const std::vector<std::string>& items);

// The text unquoted, with only the characters that could break or restyle a console line
// escaped as debug_quote escapes them: C0 and C1 controls, DEL, and the line and paragraph
// separators. Everything else, invalid UTF-8 included, is kept byte for byte, so a line that
// already holds quoted forms reads the same.
std::string escape_controls(std::string_view text);

}  // namespace vh::text
