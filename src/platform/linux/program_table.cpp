#include "platform/linux/program_table.hpp"

#include <algorithm>

#include "core/never_destroyed.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::platform {
namespace {

ProgramTable make_default_table() {
    const std::vector<std::string> editors{"gnome-text-editor", "gedit", "mousepad",
                                           "kate",              "xed",   "pluma"};
    const std::vector<std::string> file_managers{"nautilus", "nemo",    "thunar",
                                                 "dolphin",  "pcmanfm", "caja"};
    const std::vector<std::string> terminals{"x-terminal-emulator", "xterm"};
    // What x-terminal-emulator may turn out to be, by the names its processes run as.
    const std::vector<std::string> terminal_processes{
        "xterm",         "gnome-terminal-server", "gnome-terminal", "konsole",
        "xfce4-terminal", "lxterminal",           "mate-terminal",  "tilix",
        "terminator",    "qterminal",             "kitty",          "alacritty",
        "urxvt",         "x-terminal-emulator"};
    return {
        {"chrome",
         {},
         {"google-chrome", "google-chrome-stable", "chromium", "chromium-browser"},
         {"chrome", "chromium", "chromium-browser"}},
        {"msedge", {"edge"}, {"microsoft-edge", "microsoft-edge-stable"}, {"msedge"}},
        {"firefox", {}, {"firefox", "firefox-esr"}, {"firefox", "firefox-esr"}},
        {"brave", {}, {"brave-browser", "brave"}, {"brave", "brave-browser"}},
        {"code", {}, {"code", "codium"}, {"code", "codium"}},
        {"notepad", {}, editors, editors},
        {"explorer", {}, file_managers, file_managers},
        {"powershell", {}, terminals, terminal_processes},
        {"cmd", {}, terminals, terminal_processes},
        {"spotify", {}, {"spotify"}, {"spotify"}},
        {"discord", {}, {"discord"}, {"discord"}},
    };
}

}  // namespace

const ProgramTable& default_program_table() {
    struct DefaultProgramTableTag {};
    return never_destroyed<ProgramTable, DefaultProgramTableTag>(make_default_table());
}

std::string program_lookup_key(std::string_view name) {
    std::string key = text::to_lower(text::utf8_lossy(name));
    constexpr std::string_view exe = ".exe";
    if (key.size() >= exe.size() && key.compare(key.size() - exe.size(), exe.size(), exe) == 0) {
        key.resize(key.size() - exe.size());
    }
    return key;
}

const ProgramRow* find_program_row(const ProgramTable& table, std::string_view name) {
    const std::string key = program_lookup_key(name);
    const auto found = std::find_if(table.begin(), table.end(), [&key](const ProgramRow& row) {
        return row.key == key ||
               std::find(row.aliases.begin(), row.aliases.end(), key) != row.aliases.end();
    });
    return found == table.end() ? nullptr : &*found;
}

std::vector<std::string> image_process_names(const ProgramTable& table, std::string_view image) {
    const ProgramRow* row = find_program_row(table, image);
    if (row == nullptr || row->process_names.empty()) return {std::string(image)};
    return row->process_names;
}

}  // namespace vh::platform
