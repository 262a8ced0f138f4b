#include "platform/linux/child_environment.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

extern char** environ;  // NOLINT: the process's environment, as POSIX declares it

namespace vh::platform::linux_impl {
namespace {

std::string_view entry_name(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// Variables no child gets: the language-model key is the assistant's alone, and a program it
// opens for the user (a browser, an editor) has no business with it.
bool is_withheld(std::string_view name) { return name == "GROQ_API_KEY"; }

bool is_executable_file(const std::string& candidate, int& error) {
    struct stat info {};
    if (::stat(candidate.c_str(), &info) != 0) {
        error = errno;
        return false;
    }
    if (!S_ISREG(info.st_mode) || ::eaccess(candidate.c_str(), X_OK) != 0) {
        error = EACCES;
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> child_environment(const EnvOverrides& overrides) {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = entry_name(text);
        if (!is_withheld(name) && overrides.find(std::string(name)) == overrides.end()) {
            entries.emplace_back(text);
        }
    }
    for (const auto& [name, value] : overrides) {
        if (value && !is_withheld(name)) entries.push_back(name + "=" + *value);
    }
    return entries;
}

std::optional<std::string> effective_path(const EnvOverrides& overrides) {
    if (const auto it = overrides.find("PATH"); it != overrides.end()) return it->second;
    if (const char* own = std::getenv("PATH")) return std::string(own);
    return std::nullopt;
}

FoundProgram find_program(const std::string& program, const std::optional<std::string>& path) {
    if (program.empty()) return {{}, ENOENT};
    if (program.find('/') != std::string::npos) {
        std::error_code error;
        const auto absolute = std::filesystem::absolute(program, error);
        if (error) return {{}, error.value()};
        return {absolute.string(), 0};
    }
    if (!path) return {{}, ENOENT};

    int error = ENOENT;
    std::string_view rest = *path;
    while (true) {
        const auto colon = rest.find(':');
        const std::string_view element = rest.substr(0, colon);
        if (!element.empty() && element.front() == '/') {
            std::string candidate(element);
            if (candidate.back() != '/') candidate += '/';
            candidate += program;
            int candidate_error = 0;
            if (is_executable_file(candidate, candidate_error)) return {candidate, 0};
            if (candidate_error == EACCES) error = EACCES;
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return {{}, error};
}

}  // namespace vh::platform::linux_impl
