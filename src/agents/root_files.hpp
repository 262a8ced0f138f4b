#pragma once
// The regular files (links followed) directly in a folder, not below it: what the organizer
// sorts and the file agent counts. A folder that cannot be listed has none; an entry that
// cannot be read is skipped.

#include <cstddef>
#include <filesystem>
#include <vector>

namespace vh::agents {

// In listing order.
std::vector<std::filesystem::path> list_root_files(const std::filesystem::path& folder);
std::size_t count_root_files(const std::filesystem::path& folder);

}  // namespace vh::agents
