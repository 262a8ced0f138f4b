#pragma once
// The developer helper: the code search as a reply sentence, advice on a failing build or run
// log, and where the user's project lives when the conversation names none.

#include <optional>
#include <string>
#include <string_view>

#include "database/db.hpp"
#include "platform/env.hpp"

namespace vh::intelligence::developer_engine {

// Stateless: callers make one where they need it.
struct DeveloperEngine {
    // No hit: "No occurrences of '<query>' found in codebase '<root>'."; otherwise
    // "Found <n> occurrence(s) of '<query>' in project structure:" and the hit lines of
    // code_analyzer::search_codebase, each after a line feed. Never fails.
    std::string search_symbols(const std::string& root, std::string_view query) const;

    // Advice on a compiler or runtime log, without the language model. A fix the user recorded
    // for an error whose pattern occurs in the log comes first ("Known Solution Found:\n" and
    // the recall); the store is locked for that lookup only, and a poisoned lock or a failed
    // lookup skips it. Otherwise log_analyzer::parse_log's diagnosis with the advice for its
    // language and error type, or the cannot-parse reply when the log is not recognised.
    std::string analyze_error(const database::SharedDatabase& db, std::string_view log) const;
};

inline constexpr std::string_view kCannotParseText =
    "Developer Assistant: I couldn't parse the diagnostic signature from this log. Review "
    "compile/run parameters, or let me know if you want to search the codebase for symbols.";

inline constexpr std::string_view kProjectDirVariable = "VH_PROJECT_DIR";

// VH_PROJECT_DIR when it is set, non-empty and absolute; otherwise none (an empty or relative
// value counts as unset, as for the data folder).
std::optional<std::string> configured_project_folder(const platform::Env& env);

// The configured project folder, else the data folder, else "". The data folder holds no
// project, so a search there answers with the folder it looked in, and the walk stays small.
std::string default_project_folder(const platform::Env& env);

}  // namespace vh::intelligence::developer_engine
