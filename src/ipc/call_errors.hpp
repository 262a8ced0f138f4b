#pragma once
// The texts a call is rejected with when the shell cannot hand its arguments to the body. Every
// shell backend and the page bridge use these same words.

#include <string>
#include <string_view>

#include "core/json.hpp"
#include "ipc/command_table.hpp"

namespace vh::ipc {

// `command "<name>": missing argument "<key>"`
std::string missing_argument_text(std::string_view command, std::string_view key);

// `command "<name>": argument "<key>" must be <string|boolean>, got <JSON type name>`
std::string wrong_type_text(std::string_view command, std::string_view key, ArgType expected,
                            const Json& got);

// `command "<name>": application state is not managed`
std::string unmanaged_state_text(std::string_view command);

// `command "<name>": the calling webview is not inside a window`
std::string not_in_window_text(std::string_view command);

}  // namespace vh::ipc
