#pragma once
// Publishing a new file or folder whole or not at all: it is built under a temporary name beside
// its final place and renamed there without replacing anything.

#include <filesystem>
#include <functional>

#include "core/result.hpp"

namespace vh::archive {

// Builds what `build` is asked to create at the path it gets (inside a private staging folder
// beside `target`), then renames it to `target`. An existing target is refused before anything
// is built ("<target>: File exists (os error 17)") and again, atomically, by the rename. On any
// failure nothing appears under the target's name and the staging folder is removed.
Result<void> publish_new(const std::filesystem::path& target,
                         const std::function<Result<void>(const std::filesystem::path&)>& build);

}  // namespace vh::archive
