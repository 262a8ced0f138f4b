#pragma once
// The checks that keep an unpacked archive inside its folder: entry names, and where the links
// it made lead once every entry is in place.

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace vh::archive {

// The entry name as a path relative to the unpacking folder, "." and empty parts dropped ("./a//b"
// is "a/b"); empty for a name that means the folder itself ("./"). A name that starts with "/"
// or holds a ".." part ("/" and "\" both separate parts here, for archives made on Windows) is
// refused with the reason.
Result<std::filesystem::path> entry_path(std::string_view name);

// Whether the link at `link` (relative to `root`) leads to a place inside `root`, following the
// links it passes through, as the system would when the link is used: an absolute target, a ".."
// above the root anywhere on the way, or more than 40 links in a row lead outside. A path that
// does not exist (yet) is taken as it is written.
bool link_stays_inside(const std::filesystem::path& root, const std::filesystem::path& link);

}  // namespace vh::archive
