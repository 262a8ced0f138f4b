#pragma once
// A private temporary folder for one test (mode 0700, under TMPDIR), removed with its contents
// at the end of its scope, and small helpers to write and read the files in it. A test that
// cannot get its folder or write a file stops with an exception, which the test framework
// reports as a failure.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.hpp"

namespace vh::test {

// Writes the bytes to the file, replacing it; the parent folders are made.
inline void write_file(const std::filesystem::path& file, std::string_view bytes) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!stream.flush()) throw std::runtime_error("cannot write " + file.string());
}

// The whole file as bytes; nothing when it cannot be opened or read.
inline std::optional<std::string> read_file(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    // A read that fails after the open (a /proc file of a process that has just ended gives
    // ESRCH) throws from inside the stream buffer whatever the stream's exception mask.
    try {
        return std::string(std::istreambuf_iterator<char>(stream),
                           std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return std::nullopt;
    }
}

// Every file, folder and link under `folder`, as paths relative to it, sorted.
inline std::vector<std::string> list_tree(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        found.push_back(entry.path().lexically_relative(folder).string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Every entry under `folder` by its relative path: a regular file's bytes, nothing for anything
// else. Equal before and after means every file is back at its place, byte for byte.
inline std::map<std::string, std::optional<std::string>> tree_contents(
    const std::filesystem::path& folder) {
    std::map<std::string, std::optional<std::string>> found;
    for (const std::string& entry : list_tree(folder)) {
        const auto path = folder / entry;
        found[entry] = std::filesystem::is_regular_file(std::filesystem::symlink_status(path))
                           ? read_file(path)
                           : std::nullopt;
    }
    return found;
}

class TempDir {
public:
    explicit TempDir(std::string_view prefix = "vh-test-") : dir_(make(prefix)) {}

    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::filesystem::path& leaf) const {
        return path() / leaf;
    }

    // Writes a file in the folder and returns its path.
    std::filesystem::path write(const std::filesystem::path& leaf, std::string_view bytes) const {
        const auto file = path() / leaf;
        write_file(file, bytes);
        return file;
    }

private:
    static platform::TempDir make(std::string_view prefix) {
        auto dir = platform::make_private_temp_dir(prefix);
        if (!dir) throw std::runtime_error("cannot make a temporary folder: " + dir.error());
        return std::move(dir).value();
    }

    platform::TempDir dir_;
};

}  // namespace vh::test
