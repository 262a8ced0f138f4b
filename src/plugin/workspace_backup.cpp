#include "plugin/workspace_backup.hpp"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <system_error>

#include "archive/copy_folder.hpp"
#include "archive/path_error.hpp"

namespace vh::plugin {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxSameSecond = 100;

// Where `inner` lies below `outer`, or nothing when it does not (both as the system finds
// them, links followed).
std::optional<fs::path> path_below(const fs::path& outer, const fs::path& inner) {
    std::error_code error;
    const fs::path outer_real = fs::weakly_canonical(outer, error);
    if (error) return std::nullopt;
    const fs::path inner_real = fs::weakly_canonical(inner, error);
    if (error) return std::nullopt;
    const fs::path relative = inner_real.lexically_relative(outer_real);
    if (relative.empty() || relative == "." || *relative.begin() == "..") return std::nullopt;
    return relative;
}

Result<fs::path> free_backup_folder(const fs::path& backups, const std::string& name) {
    for (int n = 1; n <= kMaxSameSecond; ++n) {
        const fs::path candidate = backups / (n == 1 ? name : name + "-" + std::to_string(n));
        std::error_code error;
        if (!fs::exists(fs::symlink_status(candidate, error))) return candidate;
    }
    return archive::path_error(backups / name, EEXIST);
}

}  // namespace

std::string backup_name(platform::Clock::SystemTime time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    const std::size_t size = std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return std::string(text, size);
}

Result<fs::path> back_up_folder(const fs::path& source, const fs::path& data_folder,
                                platform::Clock::SystemTime now) {
    const fs::path backups = data_folder / "backups";
    std::error_code error;
    fs::create_directories(backups, error);
    if (error) return archive::path_error(backups, error.value());
    auto copy = free_backup_folder(backups, backup_name(now));
    if (!copy) return copy;

    const std::optional<fs::path> backups_inside = path_below(source, backups);
    auto copied = archive::copy_folder(source, *copy, [&](const fs::path& relative) {
        const std::string name = relative.filename().string();
        return std::find(kNotBackedUp.begin(), kNotBackedUp.end(), name) != kNotBackedUp.end() ||
               (backups_inside && relative == *backups_inside);
    });
    if (!copied) return Error{copied.error()};
    return copy;
}

}  // namespace vh::plugin
