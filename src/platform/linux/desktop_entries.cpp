#include "platform/linux/desktop_entries.hpp"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <set>
#include <system_error>
#include <utility>

#include "platform/linux/child_environment.hpp"
#include "text/utf8.hpp"

namespace vh::platform::linux_impl {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGroup = G_KEY_FILE_DESKTOP_GROUP;

struct KeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileFree>;

struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct StrvFree {
    void operator()(gchar** list) const { g_strfreev(list); }
};
using StrvPtr = std::unique_ptr<gchar*, StrvFree>;

// The data folders of one XDG variable, split at ":"; relative entries are ignored, as the
// base-directory rules say.
void append_data_dirs(std::vector<fs::path>& dirs, const std::string& value) {
    std::size_t start = 0;
    while (start <= value.size()) {
        const std::size_t end = std::min(value.find(':', start), value.size());
        const fs::path dir(value.substr(start, end - start));
        if (dir.is_absolute()) dirs.push_back(dir / "applications");
        start = end + 1;
    }
}

// Whether the argument is one field code as a whole ("%f", "%U", ...).
bool is_field_code(std::string_view argument) {
    return argument.size() == 2 && argument[0] == '%' && argument[1] != '%';
}

// The argument with "%%" read as "%" and any field code inside it removed.
std::string without_field_codes(std::string_view argument) {
    std::string kept;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        if (argument[i] != '%' || i + 1 == argument.size()) {
            kept += argument[i];
            continue;
        }
        if (argument[i + 1] == '%') kept += '%';
        ++i;
    }
    return kept;
}

// A string key of the entry's group, unlocalised; absent when missing or not UTF-8.
std::optional<std::string> string_key(GKeyFile* file, const char* key) {
    const GCharPtr value(g_key_file_get_string(file, kGroup, key, nullptr));
    if (!value) return std::nullopt;
    return std::string(value.get());
}

// A missing or malformed boolean counts as false, as the desktop-entry rules say.
bool boolean_key(GKeyFile* file, const char* key) {
    return g_key_file_get_boolean(file, kGroup, key, nullptr) != FALSE;
}

// Whether the program is installed for this environment: a bare name on the environment's own
// PATH (not the assistant's, which may differ), a path as an executable file.
bool is_installed(const std::string& program, const Env& env) {
    if (program.find('/') == std::string::npos) {
        return find_program(program, env.get("PATH")).error == 0;
    }
    return g_file_test(program.c_str(), G_FILE_TEST_IS_REGULAR) != FALSE &&
           g_file_test(program.c_str(), G_FILE_TEST_IS_EXECUTABLE) != FALSE;
}

// An application entry the desktop offers: Type=Application, neither Hidden nor NoDisplay,
// with a TryExec (when it has one) and an Exec program that are installed.
std::optional<DesktopEntry> load_entry(const fs::path& path, std::string id, const Env& env) {
    const KeyFilePtr file(g_key_file_new());
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr)) {
        return std::nullopt;
    }
    if (string_key(file.get(), "Type") != "Application") return std::nullopt;
    if (boolean_key(file.get(), "Hidden") || boolean_key(file.get(), "NoDisplay")) {
        return std::nullopt;
    }
    if (const auto try_exec = string_key(file.get(), "TryExec");
        try_exec && !is_installed(*try_exec, env)) {
        return std::nullopt;
    }
    const auto exec = string_key(file.get(), "Exec");
    if (!exec) return std::nullopt;
    auto argv = split_exec(*exec);
    if (!argv || !is_installed(argv->front(), env)) return std::nullopt;

    DesktopEntry entry;
    entry.id = std::move(id);
    entry.name = text::utf8_lossy(string_key(file.get(), "Name").value_or(""));
    const StrvPtr keywords(
        g_key_file_get_string_list(file.get(), kGroup, "Keywords", nullptr, nullptr));
    for (gchar** keyword = keywords.get(); keyword != nullptr && *keyword != nullptr; ++keyword) {
        if (**keyword != '\0') entry.keywords.push_back(text::utf8_lossy(*keyword));
    }
    entry.argv = std::move(*argv);
    entry.terminal = boolean_key(file.get(), "Terminal");
    return entry;
}

// The .desktop files below one applications folder with their ids, sorted by id.
std::vector<std::pair<std::string, fs::path>> entry_files(const fs::path& dir) {
    std::vector<std::pair<std::string, fs::path>> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end;
         it.increment(error)) {
        const fs::path& path = it->path();
        if (path.extension() != ".desktop" || !it->is_regular_file(error)) continue;
        std::string id = path.lexically_relative(dir).string();
        std::replace(id.begin(), id.end(), '/', '-');
        files.emplace_back(std::move(id), path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::vector<fs::path> application_dirs(const Env& env) {
    std::vector<fs::path> dirs;
    const auto data_home = env.get("XDG_DATA_HOME");
    if (data_home && fs::path(*data_home).is_absolute()) {
        dirs.push_back(fs::path(*data_home) / "applications");
    } else if (const auto home = env.get("HOME"); home && !home->empty()) {
        dirs.push_back(fs::path(*home) / ".local/share/applications");
    }
    const auto data_dirs = env.get("XDG_DATA_DIRS");
    append_data_dirs(dirs, data_dirs && !data_dirs->empty() ? *data_dirs
                                                            : "/usr/local/share:/usr/share");
    return dirs;
}

std::vector<DesktopEntry> read_desktop_entries(const Env& env) {
    std::vector<DesktopEntry> entries;
    std::set<std::string> seen;
    for (const fs::path& dir : application_dirs(env)) {
        for (auto& [id, file] : entry_files(dir)) {
            if (!seen.insert(id).second) continue;
            if (auto entry = load_entry(file, id, env)) entries.push_back(std::move(*entry));
        }
    }
    return entries;
}

std::optional<std::vector<std::string>> split_exec(std::string_view exec) {
    const std::string line(exec);
    gint argc = 0;
    gchar** raw = nullptr;
    if (!g_shell_parse_argv(line.c_str(), &argc, &raw, nullptr)) return std::nullopt;
    const StrvPtr parsed(raw);
    std::vector<std::string> argv;
    for (gint i = 0; i < argc; ++i) {
        const std::string_view argument(parsed.get()[i]);
        if (is_field_code(argument)) continue;
        argv.push_back(without_field_codes(argument));
    }
    if (argv.empty() || argv.front().empty()) return std::nullopt;
    return argv;
}

}  // namespace vh::platform::linux_impl
