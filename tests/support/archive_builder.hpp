#pragma once
// Archives written entry by entry with libarchive, for tests and benchmarks that need one a
// packer would not make: names with "..", absolute names, links leading anywhere, an entry
// twice, pipes and hard links, in zip, tar.gz or tar.xz.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vh::test {

struct ArchiveEntry {
    enum class Kind { File, Folder, Link, HardLink, Fifo };

    Kind kind = Kind::File;
    std::string name;
    // A file's bytes; a link's or hard link's target.
    std::string data{};
    unsigned mode = 0644;
};

enum class ArchiveFormat { Zip, TarGz, TarXz };

// The bytes of an archive holding the entries, in order; throws std::runtime_error when
// libarchive refuses one.
std::string build_archive(const std::vector<ArchiveEntry>& entries,
                          ArchiveFormat format = ArchiveFormat::Zip);

// build_archive's bytes written to a new file at `path`; throws when it cannot be written.
void write_archive(const std::filesystem::path& path, const std::vector<ArchiveEntry>& entries,
                   ArchiveFormat format = ArchiveFormat::Zip);

// The entry names of an archive, in order; throws when it cannot be read.
std::vector<std::string> archive_names(const std::filesystem::path& path);

// What a folder holds, links never followed: each relative path mapped to "folder", "link ->
// <target>", or "file <mode>: <bytes>" (mode as three octal digits).
std::map<std::string, std::string> folder_tree(const std::filesystem::path& folder);

// The folder_tree text of a file made with `mode` under the process's umask.
std::string file_text(unsigned mode, const std::string& bytes);

// The names directly in a folder, sorted (hidden ones too: a leftover staging folder shows).
std::vector<std::string> names_in(const std::filesystem::path& folder);

}  // namespace vh::test
