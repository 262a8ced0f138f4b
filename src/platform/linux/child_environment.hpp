#pragma once
// What a child starts from: the executable found for a program name and the environment block
// built from ours plus the ProcessSpec's overrides.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace vh::platform::linux_impl {

using EnvOverrides = std::map<std::string, std::optional<std::string>>;

// Our environment with the overrides applied, as NAME=value entries, never holding
// GROQ_API_KEY: every child the assistant starts is built from this block.
std::vector<std::string> child_environment(const EnvOverrides& overrides);

// The PATH the child would see: the override's when it sets or removes PATH, else ours.
std::optional<std::string> effective_path(const EnvOverrides& overrides);

// The absolute path to hand to posix_spawn, or the errno of the failure. A program holding a
// slash is a path (made absolute against our current folder); a bare name is searched for on
// the search path, in absolute non-empty elements only, so the current folder is never
// searched. As with execvp, a match without execute permission gives EACCES only when no
// element holds a usable one.
struct FoundProgram {
    std::string path;
    int error = 0;
};
FoundProgram find_program(const std::string& program, const std::optional<std::string>& path);

}  // namespace vh::platform::linux_impl
