#include "archive/publish.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "archive/path_error.hpp"
#include "platform/files.hpp"

namespace vh::archive {
namespace {

namespace fs = std::filesystem;

// Keeps the staging folder's name within the file system's limit for long target names.
constexpr std::size_t kNameInPrefix = 64;

}  // namespace

Result<void> publish_new(const fs::path& target,
                         const std::function<Result<void>(const fs::path&)>& build) {
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") return path_error(target, EINVAL);
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0) return path_error(target, EEXIST);

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    auto staging =
        platform::make_private_temp_dir(folder, "." + name.substr(0, kNameInPrefix) + ".partial-");
    if (!staging) return path_error(folder, staging.error());
    const fs::path staged = staging->path() / name;
    if (auto built = build(staged); !built) return built;
    if (auto renamed = platform::rename_no_replace(staged, target); !renamed) {
        return path_error(target, renamed.error());
    }
    return ok();
}

}  // namespace vh::archive
