#include "environment_awareness/file_context.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "environment_awareness/app_context.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::environment_awareness::file_context {
namespace {

constexpr std::array<std::string_view, 21> kKnownExtensions = {
    "rs",  "js",   "ts",   "py", "html", "css", "json", "toml", "md", "txt", "pdf",
    "docx", "xlsx", "c",   "cpp", "h",   "java", "go",  "sh",   "bat", "ps1",
};

constexpr char32_t kBullet = 0x2022;

bool is_separator(char32_t cp) {
    return cp == U' ' || cp == U'-' || cp == U'/' || cp == U'\\' || cp == U'|' || cp == kBullet;
}

// The title's pieces between separators, empty ones included.
std::vector<std::string_view> split_title(std::string_view title) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < title.size();) {
        const std::size_t at = pos;
        if (is_separator(text::next_code_point(title, pos))) {
            pieces.push_back(title.substr(start, at - start));
            start = pos;
        }
    }
    pieces.push_back(title.substr(start));
    return pieces;
}

bool has_known_extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string extension = text::to_lower(name.substr(dot + 1));
    return std::find(kKnownExtensions.begin(), kKnownExtensions.end(), extension) !=
           kKnownExtensions.end();
}

bool is_name_character(char32_t cp) {
    return cp == U'.' || cp == U'_' || text::is_alphanumeric(cp);
}

bool only_name_characters(std::string_view name) {
    for (std::size_t pos = 0; pos < name.size();) {
        if (!is_name_character(text::next_code_point(name, pos))) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> file_name_in_title(std::string_view title) {
    const std::string valid = text::utf8_lossy(title);
    for (const std::string_view piece : split_title(valid)) {
        std::string name = text::trim(piece);
        if (has_known_extension(name) && only_name_characters(name)) return name;
    }
    return std::nullopt;
}

FileContextInfo capture(const ActiveWindowInfo& window) {
    if (app_context::is_file_explorer(window.process_name)) return FileContextInfo{};
    return FileContextInfo{std::nullopt, file_name_in_title(window.title)};
}

}  // namespace vh::environment_awareness::file_context
