#pragma once
// The foreground window: its handle, its title and the file name of its process's executable.

#include <cstddef>
#include <string>
#include <string_view>

#include "environment_awareness/environment_context.hpp"
#include "platform/platform.hpp"

namespace vh::environment_awareness::active_window {

// The longest title kept, in UTF-16 units, as a 512-unit buffer with its terminator holds.
inline constexpr std::size_t kMaxTitleUnits = 511;
// An executable path this long or longer, in UTF-16 units, does not fit the 260-unit buffer
// the name is read into, so its process counts as unknown.
inline constexpr std::size_t kMaxPathUnits = 260;

// The foreground window's record. Without a window system or a foreground window: handle 0,
// title and process "unknown". An empty title reads "unknown"; a process whose executable
// cannot be found out (pid 0, no path, a path too long) is "unknown.exe".
ActiveWindowInfo capture(const platform::Platform& platform);

// A window's title through truncate_title; "unknown" when it is empty.
std::string read_title(const platform::WindowSystem& windows, platform::WindowId window);

// The file name of the executable of a window's process, "unknown.exe" when it cannot be found
// out (pid 0, no path, a path too long).
std::string read_process_name(const platform::WindowSystem& windows, platform::WindowId window);

// The file name of an executable path: the text after its last "/" or "\" (the whole path when
// it has neither), or "unknown.exe" for a path of kMaxPathUnits UTF-16 units or more.
std::string process_name_from_path(std::string_view path);

// The title cut to its first kMaxTitleUnits UTF-16 units. A character whose second unit would
// fall past the cut leaves its first unit alone, which reads as U+FFFD.
std::string truncate_title(std::string_view title);

}  // namespace vh::environment_awareness::active_window
