#include "data_folder.hpp"

#include <charconv>
#include <utility>
#include <filesystem>
#include <string>
#include <system_error>

#include "diag/diag.hpp"
#include "platform/private_files.hpp"
#include "platform/system.hpp"

namespace vh::data_folder {
namespace {

namespace fs = std::filesystem;

std::string octal(mode_t mode) {
    char digits[8] = {};
    const auto end = std::to_chars(digits, digits + sizeof digits, mode & 07777, 8).ptr;
    const std::string text(digits, end);
    return std::string(text.size() < 4 ? 4 - text.size() : 0, '0') + text;
}

void say(const std::string& line) { diag::err("Data folder: " + line); }

}  // namespace

Result<platform::FileLock> claim(const platform::Env& env) {
    const auto folder = platform::data_folder(env);
    if (!folder) {
        say("none is set (LOCALAPPDATA, XDG_DATA_HOME or HOME), so it is not locked");
        return platform::FileLock();
    }
    // A folder that cannot be made, or something else in its place, is not said here: the store
    // cannot open in it either and names the problem as the start-up failure.
    std::error_code error;
    if (!platform::make_private_folders(*folder) || !fs::is_directory(*folder, error)) {
        return platform::FileLock();
    }
    if (auto narrowed = platform::narrow_to_private(*folder); !narrowed) {
        say("cannot make " + folder->string() + " private: " + narrowed.error());
    } else if (*narrowed) {
        say(folder->string() + " was open to other users (mode " + octal(**narrowed) +
            "); narrowed to " + octal(platform::private_mode(platform::PrivateKind::Folder)));
    }
    auto lock = platform::try_lock_file(*folder / kLockFile);
    if (!lock) {
        say("cannot lock " + (*folder / kLockFile).string() + ": " + lock.error());
        return platform::FileLock();
    }
    if (!*lock) {
        return err("Data folder: another vorn_halvex_os is already running on " +
                   folder->string() + "; this one exits.");
    }
    return std::move(**lock);
}

}  // namespace vh::data_folder
