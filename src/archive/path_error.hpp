#pragma once
// Error texts of the folder and archive work: each names the path it is about, so a failure
// told to the user says where it happened.

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace vh::archive {

// "<path>: <system message> (os error <n>)".
Error path_error(const std::filesystem::path& path, int error_number);

// "<path>: <reason>".
Error path_error(const std::filesystem::path& path, std::string_view reason);

}  // namespace vh::archive
