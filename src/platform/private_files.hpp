#pragma once
// The modes of what the assistant keeps in its data folder, whatever the process's umask: the
// folders only the user may enter (0700), files only the user may read and write (0600), and
// programs only the user may run (0700). Whoever creates something in the data folder (the
// store, the secret key, downloads, logs, unpacked programs) goes through these.

#include <filesystem>
#include <optional>
#include <sys/types.h>

#include "core/result.hpp"

namespace vh::platform {

enum class PrivateKind { Folder, File, Program };

// 0700 for folders and programs, 0600 for files.
mode_t private_mode(PrivateKind kind);

// Makes `folder` and every missing folder above it with mode 0700. An entry that exists already
// is left as it is (whatever its kind; a later use of it reports the problem). The error is the
// system's text.
Result<void> make_private_folders(const std::filesystem::path& folder);

// Creates `file` empty with mode 0600 when it is missing; an existing regular file is narrowed
// as by narrow_to_private. A symbolic link or any other kind of entry at `file` is refused.
Result<void> make_private_file(const std::filesystem::path& file);

// Sets the mode of an entry the assistant made (a downloaded file, an unpacked program) to that
// of its kind. A symbolic link is refused.
Result<void> set_private_mode(const std::filesystem::path& entry, PrivateKind kind);

// Takes every group and other permission off an existing entry (a symbolic link is not
// followed and is left alone). The mode it had when that was wider, none when it was private
// already.
Result<std::optional<mode_t>> narrow_to_private(const std::filesystem::path& entry);

}  // namespace vh::platform
