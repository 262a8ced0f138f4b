#pragma once
// The developer helper's file-system side: the code search as a reply sentence, and where the
// user's project lives when the conversation names none.

#include <optional>
#include <string>
#include <string_view>

#include "platform/env.hpp"

namespace vh::intelligence::developer_engine {

// Stateless: callers make one where they need it.
struct DeveloperEngine {
    // No hit: "No occurrences of '<query>' found in codebase '<root>'."; otherwise
    // "Found <n> occurrence(s) of '<query>' in project structure:" and the hit lines of
    // code_analyzer::search_codebase, each after a line feed. Never fails.
    std::string search_symbols(const std::string& root, std::string_view query) const;
};

inline constexpr std::string_view kProjectDirVariable = "VH_PROJECT_DIR";

// VH_PROJECT_DIR when it is set, non-empty and absolute; otherwise none (an empty or relative
// value counts as unset, as for the data folder).
std::optional<std::string> configured_project_folder(const platform::Env& env);

// The configured project folder, else the data folder, else "". The data folder holds no
// project, so a search there answers with the folder it looked in, and the walk stays small.
std::string default_project_folder(const platform::Env& env);

}  // namespace vh::intelligence::developer_engine
