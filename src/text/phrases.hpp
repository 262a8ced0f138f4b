#pragma once
// Plain substring work on text that is already in the form to compare (usually lower-cased):
// whether any phrase of a group occurs, and replacing every occurrence of a piece.

#include <span>
#include <string>
#include <string_view>

namespace vh::text {

// Whether at least one phrase occurs anywhere in the text, also inside a longer word. Empty
// phrases (fillers of fixed-size tables) never match.
bool contains_any(std::string_view text, std::span<const std::string_view> phrases);

// Every occurrence of `from` replaced by `to`, found left to right without overlap and never
// inside a replacement. An empty `from` leaves the text unchanged.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

}  // namespace vh::text
