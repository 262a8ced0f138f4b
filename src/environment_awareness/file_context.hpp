#pragma once
// A file name shown in the foreground window's title, as editors and viewers put it there.
// No folder is read.

#include <optional>
#include <string>
#include <string_view>

#include "environment_awareness/environment_context.hpp"

namespace vh::environment_awareness::file_context {

// Nothing for the file explorer (app_context::is_file_explorer); otherwise active_file is
// file_name_in_title of the window's title.
FileContextInfo capture(const ActiveWindowInfo& window);

// The first piece of the title, split at " ", "-", "/", "\", "|" and "•", that, trimmed of
// white space, has a known extension after its last "." (compared lower-cased) and holds only
// letters, digits, "." and "_". It is given trimmed, case unchanged ("my-file.rs - Editor" gives
// "file.rs", "notes.txt, copy" nothing).
std::optional<std::string> file_name_in_title(std::string_view title);

}  // namespace vh::environment_awareness::file_context
