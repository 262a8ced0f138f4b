#pragma once
// Start at login on freedesktop desktops: a .desktop entry in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart, else $HOME/.config/autostart), named after the application.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/autostart.hpp"
#include "platform/env.hpp"

namespace vh::platform {

// The autostart folder. XDG_CONFIG_HOME counts only when set to an absolute path; otherwise
// $HOME/.config (HOME absolute too). Neither usable: "Cannot place the start-at-login entry:
// neither XDG_CONFIG_HOME nor HOME is set".
Result<std::filesystem::path> xdg_autostart_folder(const Env& env);

// The Exec= value that runs exactly `path` with no arguments: every "%" doubled, the whole
// quoted with a backslash before each '"', '`', '$' and '\', then the entry file's string
// escapes applied (backslash, line feed, tab, carriage return).
std::string desktop_exec_quote(std::string_view path);

// The whole entry file for `app_name` running `exe_path`.
std::string desktop_entry_text(std::string_view app_name, std::string_view exe_path);

class XdgAutoStart final : public AutoStart {
public:
    XdgAutoStart(std::string app_name, std::string exe_path, std::filesystem::path folder);

    // Writes a temporary file beside the entry (mode 0644) and renames it into place, so a
    // reader never sees half an entry. The folder is made when missing.
    Result<void> enable() override;
    Result<void> disable() override;
    Result<bool> is_enabled() const override;

    const std::filesystem::path& entry_path() const { return entry_; }

private:
    std::string app_name_;
    std::string exe_path_;
    std::filesystem::path folder_;
    std::filesystem::path entry_;
};

}  // namespace vh::platform
