#include "intelligence/path_value.hpp"

#include <algorithm>
#include <array>
#include <filesystem>

#include "text/unicode.hpp"

namespace vh::intelligence {
namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_alnum(char c) { return is_ascii_alpha(c) || (c >= '0' && c <= '9'); }

// "scheme:" at the start, by RFC 3986's letters; "file:" or a scheme followed by "//".
bool has_scheme(std::string_view value) {
    std::size_t at = 0;
    if (value.empty() || !is_ascii_alpha(value[0])) return false;
    while (at < value.size() && (is_ascii_alnum(value[at]) || value[at] == '+' ||
                                 value[at] == '-' || value[at] == '.')) {
        ++at;
    }
    if (at >= value.size() || value[at] != ':') return false;
    const std::string scheme = text::to_lower(value.substr(0, at));
    return scheme == "file" || value.substr(at + 1).starts_with("//");
}

bool has_white_space(std::string_view value) {
    return std::any_of(value.begin(), value.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// One word, a name, a dot and 1 to 8 letters or digits that are not a program or web ending.
bool is_file_name(std::string_view value) {
    if (has_white_space(value)) return false;
    const std::size_t dot = value.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 >= value.size()) return false;
    const std::string_view extension = value.substr(dot + 1);
    if (extension.size() > 8 || !std::all_of(extension.begin(), extension.end(), is_ascii_alnum)) {
        return false;
    }
    static constexpr std::array<std::string_view, 9> kNotFiles = {
        "exe", "com", "org", "net", "io", "dev", "edu", "gov", "app"};
    const std::string lower = text::to_lower(extension);
    return std::find(kNotFiles.begin(), kNotFiles.end(), lower) == kNotFiles.end();
}

}  // namespace

bool names_a_path_or_address(std::string_view value) {
    if (value.empty()) return false;
    if (has_scheme(value)) return true;
    if (value.front() == '/' || value.front() == '~' || value.front() == '.') return true;
    if (value.find('/') != std::string_view::npos) return true;
    return is_file_name(value);
}

std::string resolve_path_value(std::string_view value, std::string_view home_folder) {
    if (has_scheme(value)) return std::string(value);
    std::filesystem::path path(std::string{value});
    if (value == "~" || value.starts_with("~/")) {
        if (home_folder.empty()) return std::string(value);
        path = std::filesystem::path(std::string{home_folder}) /
               std::string(value.substr(std::min<std::size_t>(2, value.size())));
    } else if (path.is_relative()) {
        if (home_folder.empty()) return std::string(value);
        path = std::filesystem::path(std::string{home_folder}) / path;
    }
    return path.lexically_normal().string();
}

}  // namespace vh::intelligence
