#include "dependencies/archive_install.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "diag/diag.hpp"
#include "platform/files.hpp"
#include "text/os_error.hpp"

namespace vh::dependencies {
namespace {

Error save_error(const std::filesystem::path& path, const std::string& why) {
    return err("Failed to save " + path.string() + ": " + why);
}

void report_kept(const std::filesystem::path& path, const std::filesystem::path& base) {
    diag::err("Dependencies: kept the existing " + path.lexically_relative(base).string());
}

// The entries of a folder in name order, so the moves (and their lines) come in a fixed order.
Result<std::vector<std::filesystem::directory_entry>> entries_of(
    const std::filesystem::path& folder) {
    std::error_code error;
    std::vector<std::filesystem::directory_entry> entries;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        entries.push_back(*it);
    }
    if (error) return save_error(folder, text::os_error_text(error.value()));
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path() < b.path(); });
    return entries;
}

}  // namespace

Result<void> move_tree_no_replace(const std::filesystem::path& from,
                                  const std::filesystem::path& to,
                                  const std::filesystem::path& base) {
    auto entries = entries_of(from);
    if (!entries) return err(entries.error());
    for (const auto& entry : *entries) {
        const std::filesystem::path target = to / entry.path().filename();
        std::error_code error;
        if (!entry.is_symlink(error) && entry.is_directory(error)) {
            struct stat info {};
            if (::lstat(target.c_str(), &info) != 0) {
                if (errno != ENOENT) return save_error(target, text::os_error_text(errno));
                if (::mkdir(target.c_str(), 0700) != 0) {
                    return save_error(target, text::os_error_text(errno));
                }
            } else if (!S_ISDIR(info.st_mode)) {
                // Something else holds the folder's name: it stays, and so does what it holds.
                report_kept(target, base);
                continue;
            }
            if (auto moved = move_tree_no_replace(entry.path(), target, base); !moved) return moved;
            continue;
        }
        auto moved = platform::rename_no_replace(entry.path(), target);
        if (moved) continue;
        if (moved.error() != text::os_error_text(EEXIST)) return save_error(target, moved.error());
        report_kept(target, base);
    }
    return ok();
}

}  // namespace vh::dependencies
