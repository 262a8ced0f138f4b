#include "platform/linux/linux_file_moves.hpp"

#include "platform/files.hpp"

namespace vh::platform {

Result<void> LinuxFileMoves::rename_no_replace(const std::filesystem::path& from,
                                               const std::filesystem::path& to) {
    return platform::rename_no_replace(from, to);
}

Result<void> LinuxFileMoves::copy_no_replace(const std::filesystem::path& from,
                                             const std::filesystem::path& to) {
    return platform::copy_file_no_replace(from, to);
}

Result<void> LinuxFileMoves::remove_file(const std::filesystem::path& path) {
    return platform::remove_file(path);
}

}  // namespace vh::platform
