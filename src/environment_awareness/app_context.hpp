#pragma once
// The kind of application in front, told from its process name alone.

#include <string_view>

#include "environment_awareness/environment_context.hpp"

namespace vh::environment_awareness::app_context {

// Whether the lower-cased process name contains "chrome", "chromium", "msedge",
// "microsoft-edge", "firefox" or "brave": every browser the program table can start.
bool is_browser_process(std::string_view process_name);

// Whether the lower-cased process name is exactly "explorer.exe" (so "iexplore.exe" is not).
bool is_file_explorer(std::string_view process_name);

// The first rule that holds for the lower-cased name: a browser name; "code", "notepad",
// "sublime", "devenv" or "cursor" (Editor); "cmd", "powershell", "wt" or "bash" (Terminal);
// exactly "explorer.exe" (FileExplorer); else Other. The record keeps the name as given.
AppContextInfo capture(std::string_view process_name);

}  // namespace vh::environment_awareness::app_context
