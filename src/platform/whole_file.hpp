#pragma once
// Reading a file whole (kept apart from files.hpp, which most of the program includes).

#include <cstddef>
#include <filesystem>
#include <vector>

#include "core/result.hpp"

namespace vh::platform {

// The whole content of a file; the system's text when it cannot be read (a folder: "Is a
// directory (os error 21)").
Result<std::vector<std::byte>> read_whole_file(const std::filesystem::path& path);

}  // namespace vh::platform
