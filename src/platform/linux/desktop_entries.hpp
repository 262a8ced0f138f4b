#pragma once
// Installed applications as the desktop knows them: the .desktop files of the applications
// folders of the XDG data folders, read with GLib's GKeyFile. Everything (the folders and the
// PATH a program must be on) comes from the Env given, not from the assistant's own
// environment, so a lookup for another environment sees that environment's programs.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.hpp"

namespace vh::platform::linux_impl {

struct DesktopEntry {
    std::string id;                    // the desktop file id: "org.gnome.Calculator.desktop"
    std::string name;                  // Name, unlocalised
    std::vector<std::string> keywords;
    std::vector<std::string> argv;     // Exec split by GLib's rules, field codes dropped
    bool terminal = false;             // Terminal=true: it runs inside a terminal
};

// The applications folders, most important first: $XDG_DATA_HOME (else ~/.local/share), then
// each of $XDG_DATA_DIRS (else /usr/local/share and /usr/share), each with "/applications".
std::vector<std::filesystem::path> application_dirs(const Env& env);

// Every entry of those folders (sub-folders too, their names joined to the id with "-"), in
// folder order and by id within a folder. An id already seen in an earlier folder is skipped, as
// are entries that fail to load, are not Type=Application, are Hidden or NoDisplay, whose
// TryExec is not installed, or whose Exec is empty, unparsable or names a program that is not
// installed (a bare name is looked for on the Env's PATH).
std::vector<DesktopEntry> read_desktop_entries(const Env& env);

// An Exec value split the way the desktop-entry rules say (GLib's shell-like quoting), with
// every field code (%f, %U, %i, ...) dropped and "%%" read as "%"; absent when it cannot be
// parsed or leaves no program.
std::optional<std::vector<std::string>> split_exec(std::string_view exec);

}  // namespace vh::platform::linux_impl
