#pragma once
// Where the program is and where it keeps its data.

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/result.hpp"
#include "platform/env.hpp"

namespace vh::platform {

// The absolute path of the running executable.
Result<std::filesystem::path> current_exe_path();

// The first of $LOCALAPPDATA/vorn_halvex_os, $XDG_DATA_HOME/vorn_halvex_os and
// $HOME/.local/share/vorn_halvex_os; none when no variable gives one. An empty or relative
// value counts as unset.
std::optional<std::filesystem::path> data_folder(const Env& env);

// The variable's value as a folder when it is set, non-empty and absolute; none otherwise.
std::optional<std::filesystem::path> absolute_dir_variable(const Env& env, std::string_view name);

// $HOME when it is set and absolute; none otherwise.
std::optional<std::filesystem::path> home_folder(const Env& env);

// The home folder of the jobs that work in the user's folders: $USERPROFILE, else $HOME (each
// only when not empty and absolute), else the fallback (the configured one is
// absolute_dir_variable(env, "VH_HOME_FALLBACK")).
std::optional<std::filesystem::path> home_folder(const Env& env,
                                                 std::optional<std::filesystem::path> fallback);

}  // namespace vh::platform
