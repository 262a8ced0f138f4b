#pragma once
// File operations that never overwrite, and private temporary folders.

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace vh::platform {

// A private temporary folder, removed with everything in it when its owner goes away unless
// keep() was called. Movable; a moved-from TempDir owns nothing.
class TempDir {
public:
    TempDir() = default;
    explicit TempDir(std::filesystem::path path) : path_(std::move(path)) {}
    ~TempDir();

    TempDir(TempDir&& other) noexcept;
    TempDir& operator=(TempDir&& other) noexcept;
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Leaves the folder in place when this object goes away.
    const std::filesystem::path& keep() {
        kept_ = true;
        return path_;
    }

private:
    void remove();

    std::filesystem::path path_;
    bool kept_ = false;
};

// A new folder <temp>/<prefix>XXXXXX made by mkdtemp (mode 0700), where <temp> is
// temp_directory_path(), which honours TMPDIR. The prefix may not hold a slash.
Result<TempDir> make_private_temp_dir(std::string_view prefix);
// The same under the given folder (tmpfs, say) instead of the temporary folder.
Result<TempDir> make_private_temp_dir(const std::filesystem::path& base, std::string_view prefix);

// Renames a file or folder, failing with "File exists (os error 17)" when the target exists.
// Where the file system cannot rename without replacing, a regular file is linked to the target
// and then unlinked. A move to another file system fails with EXDEV's text.
Result<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies a regular file, mode bits included, to a target that must not exist. The bytes go to a
// temporary file beside the target, are synced, and are then published with rename_no_replace,
// so the target never appears half-written. Any failure removes the temporary file.
Result<void> copy_file_no_replace(const std::filesystem::path& from,
                                  const std::filesystem::path& to);

// Writes the bytes as the whole new content of the file, replacing any file already there. The
// bytes go to a new temporary file beside the target (made with O_EXCL, mode 0644), are synced
// and then renamed over the target, so a crash leaves either the old file or the new one, never
// a half-written one. Any failure removes the temporary file; the error is the system's text.
Result<void> write_file_replacing(const std::filesystem::path& path, std::string_view bytes);

// Removes a file (or an empty folder, or a link itself); the system's text when it cannot.
Result<void> remove_file(const std::filesystem::path& path);

enum class MoveMethod {
    Rename,    // rename, and copy then delete only when the target is on another file system
    CopyOnly,  // always take the copy path (for tests, which have one file system)
};

// Moves a file to a target that must not exist. Across file systems the file is copied and the
// source is deleted only once the copy is complete.
Result<void> move_no_replace(const std::filesystem::path& from, const std::filesystem::path& to,
                             MoveMethod method = MoveMethod::Rename);

}  // namespace vh::platform
