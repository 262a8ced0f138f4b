#pragma once
// Archives made in memory with libarchive's writer, for tests and benchmarks of unpacking:
// any mix of files, folders, links and special entries, in tar.gz or zip.

#include <sys/types.h>

#include <string>
#include <vector>

namespace vh::test {

struct ArchiveItem {
    enum class Kind { File, Folder, Symlink, Hardlink, Fifo };

    std::string path;
    Kind kind = Kind::File;
    std::string data{};  // a file's bytes
    std::string link{};  // a link's target
    mode_t mode = 0644;
};

enum class ArchiveFormat { TarGz, TarXz, Zip };

// The archive's bytes; throws when libarchive refuses an item.
std::string build_archive(const std::vector<ArchiveItem>& items,
                          ArchiveFormat format = ArchiveFormat::TarGz);

}  // namespace vh::test
