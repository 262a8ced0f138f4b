#include "platform/linux/desktop_entries.hpp"

#include <gio/gdesktopappinfo.h>

#include <algorithm>
#include <memory>
#include <set>
#include <system_error>
#include <utility>

#include "text/utf8.hpp"

namespace vh::platform::linux_impl {
namespace {

namespace fs = std::filesystem;

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfoPtr = std::unique_ptr<GDesktopAppInfo, GObjectUnref>;

struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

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

std::optional<DesktopEntry> load_entry(const fs::path& file, std::string id) {
    const AppInfoPtr info(g_desktop_app_info_new_from_filename(file.c_str()));
    if (!info || g_desktop_app_info_get_is_hidden(info.get())) return std::nullopt;
    const GCharPtr exec(g_desktop_app_info_get_string(info.get(), "Exec"));
    if (!exec) return std::nullopt;
    auto argv = split_exec(exec.get());
    if (!argv) return std::nullopt;

    DesktopEntry entry;
    entry.id = std::move(id);
    if (const char* name = g_app_info_get_name(G_APP_INFO(info.get()))) {
        entry.name = text::utf8_lossy(name);
    }
    if (const char* const* keywords = g_desktop_app_info_get_keywords(info.get())) {
        for (; *keywords != nullptr; ++keywords) {
            entry.keywords.push_back(text::utf8_lossy(*keywords));
        }
    }
    entry.argv = std::move(*argv);
    entry.terminal = g_desktop_app_info_get_boolean(info.get(), "Terminal") != FALSE;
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
            if (auto entry = load_entry(file, id)) entries.push_back(std::move(*entry));
        }
    }
    return entries;
}

std::optional<std::vector<std::string>> split_exec(std::string_view exec) {
    const std::string line(exec);
    gint argc = 0;
    gchar** raw = nullptr;
    if (!g_shell_parse_argv(line.c_str(), &argc, &raw, nullptr)) return std::nullopt;
    std::vector<std::string> argv;
    for (gint i = 0; i < argc; ++i) {
        const std::string_view argument(raw[i]);
        if (is_field_code(argument)) continue;
        argv.push_back(without_field_codes(argument));
    }
    g_strfreev(raw);
    if (argv.empty() || argv.front().empty()) return std::nullopt;
    return argv;
}

}  // namespace vh::platform::linux_impl
