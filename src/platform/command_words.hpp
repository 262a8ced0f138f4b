#pragma once
// A command text split into a program and its arguments the way PowerShell splits a simple
// command, so that a plan command can run without any shell seeing it. Blanks (space, tab)
// separate words; '...' is literal ('' inside is one quote); "..." groups ("" inside is one
// quote); backslashes are literal. Anything that would need a shell to mean what it says is
// refused before anything runs: outside quotes any of | & ; < > ( ) { } ` $, inside double
// quotes $ or `, and a line break anywhere: "cannot run shell syntax without PowerShell (found
// <char>)". An open quote: "unterminated quote". A blank text gives no words.

#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace vh::platform {

Result<std::vector<std::string>> split_command_words(std::string_view text);

}  // namespace vh::platform
