#pragma once
// The workspace backup: a copy of the code-search folder in the data folder's backups.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "platform/clock.hpp"

namespace vh::plugin {

// Folders a backup leaves out, wherever they lie: dependencies and build output that can be
// made again, and the version-control store.
inline constexpr std::array<std::string_view, 4> kNotBackedUp = {"node_modules", "target", ".git",
                                                                 "build"};

// The backup's folder name for a time: its UTC date and time, "20261217T105600Z".
std::string backup_name(platform::Clock::SystemTime time);

// Copies `source` to <data folder>/backups/<backup_name(now)> ("-2", "-3", ... added when that
// name is taken), leaving out the kNotBackedUp folders and the backups folder itself (when the
// data folder is what is backed up). The copy appears only when complete; the answer is its path.
// Errors name the path that failed.
Result<std::filesystem::path> back_up_folder(const std::filesystem::path& source,
                                             const std::filesystem::path& data_folder,
                                             platform::Clock::SystemTime now);

}  // namespace vh::plugin
