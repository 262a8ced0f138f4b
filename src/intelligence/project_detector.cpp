#include "intelligence/project_detector.hpp"

#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::intelligence::project_detector {
namespace {

namespace fs = std::filesystem;

struct Kind {
    std::string_view kind;
    std::string_view fallback_name;
};

constexpr Kind kRust{"rust", "Rust Project"};
constexpr Kind kFlutter{"flutter", "Flutter Project"};
constexpr Kind kJavaScript{"javascript", "JS/TS Project"};
constexpr Kind kPython{"python", "Python Project"};

struct Marker {
    std::string_view name;
    Kind kind;
};

// In the order they are tested; the first present one decides.
constexpr std::array<Marker, 5> kMarkers = {{{"Cargo.toml", kRust},
                                             {"pubspec.yaml", kFlutter},
                                             {"package.json", kJavaScript},
                                             {"requirements.txt", kPython},
                                             {".venv", kPython}}};

struct Extension {
    std::string_view extension;
    Kind kind;
};

constexpr std::array<Extension, 7> kExtensions = {{{".rs", kRust},
                                                   {".dart", kFlutter},
                                                   {".js", kJavaScript},
                                                   {".ts", kJavaScript},
                                                   {".jsx", kJavaScript},
                                                   {".tsx", kJavaScript},
                                                   {".py", kPython}}};

bool is_blank(const std::string& text) { return text::trim(text::utf8_lossy(text)).empty(); }

// The path without separators at its end ("/a/b/" is the folder "/a/b"); "/" stays.
fs::path without_trailing_separator(fs::path path) {
    while (path.has_relative_path() && !path.has_filename()) path = path.parent_path();
    return path;
}

bool entry_exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

ProjectInfo info(const Kind& kind, std::string name) {
    if (name.empty()) name = std::string(kind.fallback_name);
    return ProjectInfo{std::move(name), std::string(kind.kind)};
}

// The folder's own name when it is one and valid text, else "".
std::string folder_name(const fs::path& folder) {
    const std::string name = folder.filename().string();
    if (name == "." || name == ".." || !text::is_valid_utf8(name)) return {};
    return name;
}

std::optional<ProjectInfo> find_marker(fs::path folder) {
    while (!folder.empty()) {
        for (const Marker& marker : kMarkers) {
            if (entry_exists(folder / marker.name)) return info(marker.kind, folder_name(folder));
        }
        if (!folder.has_relative_path()) break;  // "/" has nothing above it
        folder = without_trailing_separator(folder.parent_path());
    }
    return std::nullopt;
}

std::optional<ProjectInfo> by_extension(const std::string& file) {
    const std::string extension = fs::path(file).extension().string();
    for (const Extension& known : kExtensions) {
        if (extension == known.extension) return info(known.kind, {});
    }
    return std::nullopt;
}

}  // namespace

std::optional<ProjectInfo> detect_project(const std::optional<std::string>& file_path,
                                          const std::optional<std::string>& folder_path) {
    const std::optional<std::string> file =
        file_path && !is_blank(*file_path) ? file_path : std::nullopt;
    fs::path start;
    if (folder_path) {
        if (is_blank(*folder_path)) return std::nullopt;
        start = without_trailing_separator(*folder_path);
    } else if (file) {
        start = without_trailing_separator(fs::path(*file)).parent_path();
    } else {
        return std::nullopt;
    }
    if (auto found = find_marker(start)) return found;
    if (file) return by_extension(*file);
    return std::nullopt;
}

}  // namespace vh::intelligence::project_detector
