// FilePlugin: zips a folder into a new archive beside it, and unpacks an archive into a new
// folder beside it. Names are the user's (relative ones from the home folder); nothing that
// exists is overwritten, and a failure leaves nothing half-written behind.

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "archive/extract_archive.hpp"
#include "archive/path_error.hpp"
#include "archive/zip_folder.hpp"
#include "plugin/built_ins.hpp"
#include "plugin/table_plugin.hpp"

namespace vh::plugin {
namespace {

namespace fs = std::filesystem;

bool is_file(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

fs::path with_suffix(fs::path path, std::string_view suffix) {
    path += std::string(suffix);
    return path;
}

// The archive a name means: the file itself, else the name with ".zip" added.
Result<fs::path> find_archive(const fs::path& named) {
    if (is_file(named)) return named;
    if (const fs::path zip = with_suffix(named, ".zip"); is_file(zip)) return zip;
    struct stat info {};
    if (::stat(named.c_str(), &info) == 0) return archive::path_error(named, "is not a file");
    return archive::path_error(named, ENOENT);
}

// The folder an archive unpacks into, beside it: its name without the extension ("a.zip",
// "a.tar.gz" and "a.tgz" give "a"), or "<name>-unpacked" for a name without one.
fs::path unpacked_folder(const fs::path& archive) {
    fs::path name = archive.filename();
    if (!name.has_extension() || name.stem().empty()) {
        return archive.parent_path() / with_suffix(name, "-unpacked");
    }
    name = name.stem();
    if (name.extension() == ".tar") name = name.stem();
    return archive.parent_path() / name;
}

class FilePlugin final : public TablePlugin {
public:
    explicit FilePlugin(WorkspaceOptions options)
        : TablePlugin("FilePlugin",
                      {{"zip_folder", "zip folder", {"compress folder", "zip directory"}},
                       {"unzip_file", "unzip file", {"extract zip", "uncompress file"}}}),
          options_(with_process_defaults(std::move(options))) {}

    ActionResponse execute(const ActionRequest& request) const override {
        if (request.action_id == "zip_folder") return zip(target(request));
        if (request.action_id == "unzip_file") return unzip(target(request));
        return unsupported(request);
    }

private:
    // The first present one of target, path, suffix, used unchanged (empty stays empty);
    // "workspace" when none is present.
    static std::string target(const ActionRequest& request) {
        return first_present_arg(request, {"target", "path", "suffix"}).value_or("workspace");
    }

    ActionResponse zip(const std::string& n) const {
        const auto failed = [&](const std::string& reason) {
            return ActionResponse::failed("Failed to zip folder '" + n + "': " + reason);
        };
        auto folder = user_path(*options_.env, n);
        if (!folder) return failed(folder.error());
        if (auto zipped = archive::zip_folder(*folder, with_suffix(*folder, ".zip")); !zipped) {
            return failed(zipped.error());
        }
        return ActionResponse::succeeded("Successfully zipped folder '" + n + "' to '" + n +
                                         ".zip'");
    }

    ActionResponse unzip(const std::string& n) const {
        const auto failed = [&](const std::string& reason) {
            return ActionResponse::failed("Failed to unzip file '" + n + "': " + reason);
        };
        auto named = user_path(*options_.env, n);
        if (!named) return failed(named.error());
        auto archive_path = find_archive(*named);
        if (!archive_path) return failed(archive_path.error());
        if (auto unpacked = archive::extract_archive(*archive_path, unpacked_folder(*archive_path));
            !unpacked) {
            return failed(unpacked.error());
        }
        return ActionResponse::succeeded("Successfully unzipped file '" + n + "'");
    }

    WorkspaceOptions options_;
};

}  // namespace

SharedPlugin make_file_plugin(WorkspaceOptions options) {
    return std::make_shared<FilePlugin>(std::move(options));
}

}  // namespace vh::plugin
