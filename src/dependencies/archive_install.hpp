#pragma once
// Putting an unpacked archive's files in place: each moves into the target folder without
// replacing anything already there.

#include <filesystem>

#include "core/result.hpp"

namespace vh::dependencies {

// Moves every file and link under `from` to the same relative place under `to`, making missing
// folders (0700). A name already taken is kept, with the stderr line "Dependencies: kept the
// existing <path>", the path relative to `base`. Errors read "Failed to save <path>: <OS text>".
Result<void> move_tree_no_replace(const std::filesystem::path& from,
                                  const std::filesystem::path& to,
                                  const std::filesystem::path& base);

}  // namespace vh::dependencies
