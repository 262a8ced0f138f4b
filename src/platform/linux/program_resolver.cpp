#include "platform/linux/program_resolver.hpp"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <limits>

#include "platform/linux/child_environment.hpp"
#include "platform/linux/desktop_entries.hpp"
#include "text/words.hpp"

namespace vh::platform {
namespace {

using linux_impl::DesktopEntry;

// Terminal emulators tried, in order, for an entry that runs inside a terminal.
constexpr std::string_view kTerminals[] = {"x-terminal-emulator", "xterm"};

std::optional<std::string> on_path(const std::string& program, const Env& env) {
    const auto found = linux_impl::find_program(program, env.get("PATH"));
    if (found.error != 0) return std::nullopt;
    return found.path;
}

// A bare program name as a user would type one: letters, digits and . _ + -, not starting
// with "-" (an option) or "." (a hidden or relative name).
bool is_program_name(std::string_view name) {
    if (name.empty() || name.front() == '-' || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
               (byte >= '0' && byte <= '9') || c == '.' || c == '_' || c == '+' || c == '-';
    });
}

// The name without one trailing ".exe" in any case.
std::string without_exe(std::string_view name) {
    constexpr std::string_view exe = ".exe";
    std::string stem(name);
    if (stem.size() > exe.size() &&
        std::equal(exe.begin(), exe.end(), stem.end() - static_cast<std::ptrdiff_t>(exe.size()),
                   [](char a, char b) {
                       return a == static_cast<char>(std::tolower(static_cast<unsigned char>(b)));
                   })) {
        stem.resize(stem.size() - exe.size());
    }
    return stem;
}

std::optional<ResolvedProgram> from_table(std::string_view name, const ProgramTable& table,
                                          const Env& env) {
    const ProgramRow* row = find_program_row(table, name);
    if (row == nullptr) return std::nullopt;
    for (const auto& program : row->programs) {
        if (auto path = on_path(program, env)) {
            return ResolvedProgram{ResolvedBy::Table, {std::move(*path)}};
        }
    }
    return std::nullopt;
}

// How well an entry matches the name's words: 0 when the id (without ".desktop"), the Name or
// the Exec program is exactly the name; 1 when the name's words occur whole in one of them;
// 2 when they occur in a keyword; absent when they occur nowhere.
std::optional<int> match_rank(const DesktopEntry& entry, const std::vector<std::string>& name) {
    std::string id = entry.id;
    if (id.ends_with(".desktop")) id.resize(id.size() - 8);
    const std::string program = std::filesystem::path(entry.argv.front()).filename().string();
    const std::vector<std::vector<std::string>> own{text::words_of(id), text::words_of(entry.name),
                                                    text::words_of(program)};
    if (std::find(own.begin(), own.end(), name) != own.end()) return 0;
    for (const auto& words : own) {
        if (text::contains_words(words, name)) return 1;
    }
    for (const auto& keyword : entry.keywords) {
        if (text::contains_words(text::words_of(keyword), name)) return 2;
    }
    return std::nullopt;
}

// The entry's argv with its program found on PATH, inside a terminal when it asks for one;
// absent when the program or the terminal is not installed.
std::optional<std::vector<std::string>> entry_argv(const DesktopEntry& entry, const Env& env) {
    std::vector<std::string> argv = entry.argv;
    if (argv.front().find('/') == std::string::npos) {
        auto path = on_path(argv.front(), env);
        if (!path) return std::nullopt;
        argv.front() = std::move(*path);
    }
    if (!entry.terminal) return argv;
    for (const auto terminal : kTerminals) {
        if (auto path = on_path(std::string(terminal), env)) {
            argv.insert(argv.begin(), {std::move(*path), "-e"});
            return argv;
        }
    }
    return std::nullopt;
}

std::optional<ResolvedProgram> from_desktop_entries(std::string_view name, const Env& env) {
    const std::vector<std::string> words = text::words_of(without_exe(name));
    if (words.empty()) return std::nullopt;
    std::optional<std::vector<std::string>> best;
    int best_rank = std::numeric_limits<int>::max();
    for (const DesktopEntry& entry : linux_impl::read_desktop_entries(env)) {
        const auto rank = match_rank(entry, words);
        if (!rank || *rank >= best_rank) continue;
        if (auto argv = entry_argv(entry, env)) {
            best = std::move(argv);
            best_rank = *rank;
        }
    }
    if (!best) return std::nullopt;
    return ResolvedProgram{ResolvedBy::DesktopEntry, std::move(*best)};
}

std::optional<ResolvedProgram> from_path(std::string_view name, const Env& env) {
    const std::string program = without_exe(name);
    if (!is_program_name(program)) return std::nullopt;
    auto path = on_path(program, env);
    if (!path) return std::nullopt;
    return ResolvedProgram{ResolvedBy::Path, {std::move(*path)}};
}

}  // namespace

std::optional<ResolvedProgram> resolve_program(std::string_view name, const ProgramTable& table,
                                               const Env& env) {
    // An option, however it is spelled, is never a program's name.
    if (name.empty() || name.front() == '-') return std::nullopt;
    if (auto found = from_table(name, table, env)) return found;
    if (auto found = from_desktop_entries(name, env)) return found;
    return from_path(name, env);
}

}  // namespace vh::platform
