#pragma once
// The file moves a job makes on the user's files: each never replaces an existing file, and
// fails with the system's text ("File exists (os error 17)").

#include <filesystem>

#include "core/result.hpp"

namespace vh::platform {

class FileMoves {
public:
    virtual ~FileMoves() = default;
    virtual Result<void> rename_no_replace(const std::filesystem::path& from,
                                           const std::filesystem::path& to) = 0;
    virtual Result<void> copy_no_replace(const std::filesystem::path& from,
                                         const std::filesystem::path& to) = 0;
    virtual Result<void> remove_file(const std::filesystem::path& path) = 0;
};

}  // namespace vh::platform
