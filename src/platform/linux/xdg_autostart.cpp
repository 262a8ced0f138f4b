#include "platform/linux/xdg_autostart.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/files.hpp"
#include "text/os_error.hpp"

namespace vh::platform {
namespace {

constexpr std::string_view kNoFolder =
    "Cannot place the start-at-login entry: neither XDG_CONFIG_HOME nor HOME is set";

std::optional<std::filesystem::path> absolute_variable(const Env& env, std::string_view name) {
    auto value = env.get(name);
    if (!value || value->empty() || value->front() != '/') return std::nullopt;
    return std::filesystem::path(*value);
}

std::string failure(std::string_view what, const std::filesystem::path& file, int error_number) {
    return std::string(what) + " " + file.string() + ": " + text::os_error_text(error_number);
}

}  // namespace

Result<std::filesystem::path> xdg_autostart_folder(const Env& env) {
    if (auto config = absolute_variable(env, "XDG_CONFIG_HOME")) return *config / "autostart";
    if (auto home = absolute_variable(env, "HOME")) return *home / ".config" / "autostart";
    return err(std::string(kNoFolder));
}

std::string desktop_exec_quote(std::string_view path) {
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '%') {
            quoted += "%%";
            continue;
        }
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';

    std::string escaped;
    escaped.reserve(quoted.size());
    for (const char c : quoted) {
        switch (c) {
            case '\\': escaped += "\\\\"; break;
            case '\n': escaped += "\\n"; break;
            case '\t': escaped += "\\t"; break;
            case '\r': escaped += "\\r"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string desktop_entry_text(std::string_view app_name, std::string_view exe_path) {
    return "[Desktop Entry]\nType=Application\nVersion=1.5\nName=" + std::string(app_name) +
           "\nExec=" + desktop_exec_quote(exe_path) +
           "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

XdgAutoStart::XdgAutoStart(std::string app_name, std::string exe_path,
                           std::filesystem::path folder)
    : app_name_(std::move(app_name)),
      exe_path_(std::move(exe_path)),
      folder_(std::move(folder)),
      entry_(folder_ / (app_name_ + ".desktop")) {}

Result<void> XdgAutoStart::enable() {
    std::error_code made;
    std::filesystem::create_directories(folder_, made);
    if (made) return err(failure("Cannot make the folder", folder_, made.value()));

    if (auto written = write_file_replacing(entry_, desktop_entry_text(app_name_, exe_path_));
        !written) {
        return err("Cannot write the start-at-login entry " + entry_.string() + ": " +
                   written.error());
    }
    return ok();
}

Result<void> XdgAutoStart::disable() {
    if (::unlink(entry_.c_str()) != 0 && errno != ENOENT) {
        return err(failure("Cannot remove the start-at-login entry", entry_, errno));
    }
    return ok();
}

Result<bool> XdgAutoStart::is_enabled() const {
    struct stat info {};
    if (::stat(entry_.c_str(), &info) == 0) return S_ISREG(info.st_mode);
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return err(failure("Cannot read the start-at-login entry", entry_, errno));
}

}  // namespace vh::platform
