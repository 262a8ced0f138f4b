#include "parley/test_database.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <utility>

#include "app_state.hpp"
#include "text/debug_quote.hpp"
#include "text/os_error.hpp"

namespace vh::parley {
namespace {

namespace fs = std::filesystem;

// The first bytes of every SQLite database file.
constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};

std::string quoted(const fs::path& path) { return text::debug_quote(path.string()); }

bool starts_like_sqlite(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string head(kSqliteHeader.size(), '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    return file.gcount() == static_cast<std::streamsize>(head.size()) && head == kSqliteHeader;
}

bool same_file(const struct stat& info, const fs::path& other) {
    struct stat other_info {};
    if (::stat(other.c_str(), &other_info) != 0) return false;
    return info.st_dev == other_info.st_dev && info.st_ino == other_info.st_ino;
}

}  // namespace

Result<fs::path> default_test_database_path() {
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    if (error) return err(error.message());
    const fs::path folder = temp / ("vorn_halvex_os-" + std::to_string(::getuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return err(quoted(folder) + ": " + text::os_error_text(errno));
    }
    // Made now or long ago, by this user or planted by another: it is checked either way.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return err(quoted(folder) + " is not a private folder of this user");
    }
    return folder / kTestDatabaseFile;
}

Result<void> check_disposable(const fs::path& path, const fs::path& own_store) {
    if (path.empty()) return err(std::string("the path is empty"));
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return ok();  // nothing there to lose
    if (S_ISLNK(info.st_mode) || S_ISDIR(info.st_mode)) return ok();
    if (S_ISREG(info.st_mode)) {
        if (same_file(info, own_store)) {
            return err(quoted(path) + " is the assistant's own database");
        }
        if (info.st_size == 0 || starts_like_sqlite(path)) return ok();
    }
    return err(quoted(path) + " is not a SQLite database; it was left as it is");
}

void delete_test_database(const fs::path& path) {
    // unlink, never remove(): remove() would take an empty folder of that name too. The
    // companions go with the store: a log left behind would be replayed into the new one.
    (void)::unlink(path.c_str());
    for (const std::string_view suffix : kCompanionSuffixes) {
        (void)::unlink((path.string() + std::string(suffix)).c_str());
    }
}

Result<TestDatabase> open_test_database(const std::optional<std::string>& argument,
                                        const platform::Platform& platform) {
    fs::path path;
    if (argument) {
        path = *argument;
    } else {
        auto made = default_test_database_path();
        if (!made) return err(made.error());
        path = std::move(*made);
    }
    if (auto disposable = check_disposable(path, app_state::store_path(platform)); !disposable) {
        return err(disposable.error());
    }
    std::error_code ignored;
    if (!fs::is_directory(fs::symlink_status(path, ignored))) delete_test_database(path);
    auto store = app_state::open_store(path.string(), platform);
    if (!store) return err(store.error());
    return TestDatabase{std::move(path), std::move(*store)};
}

}  // namespace vh::parley
