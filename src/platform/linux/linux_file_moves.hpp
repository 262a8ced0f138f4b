#pragma once
// File moves through the functions of platform/files.hpp.

#include "platform/file_moves.hpp"

namespace vh::platform {

class LinuxFileMoves final : public FileMoves {
public:
    Result<void> rename_no_replace(const std::filesystem::path& from,
                                   const std::filesystem::path& to) override;
    Result<void> copy_no_replace(const std::filesystem::path& from,
                                 const std::filesystem::path& to) override;
    Result<void> remove_file(const std::filesystem::path& path) override;
};

}  // namespace vh::platform
