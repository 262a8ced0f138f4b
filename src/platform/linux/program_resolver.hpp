#pragma once
// Finding the program a name means, the Linux way, in this order: the program table (the first
// of the row's programs found on PATH); the installed desktop entries (the name's words matched
// whole against the entry's id, Name, Exec program and Keywords, ignoring case); an executable
// of that name on PATH. Nothing found means the name means no program here.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.hpp"
#include "platform/linux/program_table.hpp"

namespace vh::platform {

enum class ResolvedBy { Table, DesktopEntry, Path };

struct ResolvedProgram {
    ResolvedBy by = ResolvedBy::Path;
    // What is started: argv[0] is an absolute path; no shell reads any of it.
    std::vector<std::string> argv{};

    friend bool operator==(const ResolvedProgram&, const ResolvedProgram&) = default;
};

// PATH is read through the environment given, as are the XDG data folders.
std::optional<ResolvedProgram> resolve_program(std::string_view name, const ProgramTable& table,
                                               const Env& env);

}  // namespace vh::platform
