#pragma once
// The scenario program's throw-away store: where it lives, what may be deleted to make room for
// it, and opening it afresh. A path the user keeps something at (a text file, the assistant's
// own store) is refused before anything is touched.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "database/db.hpp"
#include "platform/platform.hpp"

namespace vh::parley {

inline constexpr std::string_view kTestDatabaseFile = "vorn_halvex_os_conv_test.db";

// Every failure of this module is written after this text.
inline constexpr std::string_view kOpenFailed = "Failed to initialize test SQLite database: ";

// The companions SQLite keeps beside a store, by the suffix added to its path.
inline constexpr std::string_view kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// <temp_directory_path()>/vorn_halvex_os-<uid>/vorn_halvex_os_conv_test.db. The folder is made
// with mode 0700 when missing; one that exists must be a real folder (not a link) owned by this
// user with no group or other permission bits, else "<quoted folder> is not a private folder of
// this user".
Result<std::filesystem::path> default_test_database_path();

// Whether the path may be deleted and recreated: absent, a link (removed itself, its target
// untouched), a folder (nothing is deleted; opening it fails), an empty file or a SQLite
// database other than the assistant's own store (same device and inode as own_store). Refused:
// "the path is empty", "<quoted path> is the assistant's own database", and "<quoted path> is
// not a SQLite database; it was left as it is" for any other file, or anything that is neither
// a file, a link nor a folder.
Result<void> check_disposable(const std::filesystem::path& path,
                              const std::filesystem::path& own_store);

// Unlinks the path and its companions, ignoring every failure (a missing file included). Never
// removes a folder.
void delete_test_database(const std::filesystem::path& path);

struct TestDatabase {
    std::filesystem::path path;
    database::SharedDatabase store;
};

// The path (the argument when given, else the default), checked against the platform's own
// store, cleared of a leftover with its companions, and opened as a new store. The error is the
// bare reason; callers write it after kOpenFailed.
Result<TestDatabase> open_test_database(const std::optional<std::string>& argument,
                                        const platform::Platform& platform);

}  // namespace vh::parley
