#include "intelligence/developer_engine.hpp"

#include <array>
#include <filesystem>

#include "intelligence/code_analyzer.hpp"
#include "intelligence/log_analyzer.hpp"
#include "intelligence/solution_database.hpp"
#include "platform/system.hpp"

namespace vh::intelligence::developer_engine {
namespace {

struct Advice {
    std::string_view language;
    std::string_view type_contains;  // case-sensitive; "" fits every type of the language
    std::string_view advice;
};

// The first row of the diagnosis's language whose part occurs in its error type applies.
constexpr std::array<Advice, 8> kAdvice = {{
    {"Rust", "E0382",
     "This is a Rust borrow checker error. The value was moved and then used again. You should "
     "borrow it (e.g. `&value`), clone it, or adjust the scopes."},
    {"Rust", "E0432",
     "An import was not found. Check if the crate is declared in Cargo.toml or if the module "
     "path is correct."},
    {"Rust", "", "Review Rust compiler diagnostics. Run `cargo check` to examine error warnings."},
    {"Python", "ModuleNotFoundError",
     "A required Python module is missing. Run `pip install <module_name>` inside your active "
     "virtual environment."},
    {"Python", "KeyError",
     "Dictionary key lookup failed. Ensure keys are populated or use `.get('key')` for optional "
     "values."},
    {"Python", "",
     "Examine the Python stack traceback and check local variable states at the failing line."},
    {"JavaScript/TypeScript", "TypeError",
     "You attempted to invoke a method or property on a null/undefined value. Check if variable "
     "variables are initialized."},
    {"JavaScript/TypeScript", "",
     "Inspect stack traces. Verify if npm modules are fully installed (`npm install`)."},
}};

constexpr std::string_view kGeneralAdvice = "Review the logs carefully to find the root cause.";

std::string_view advice_for(const log_analyzer::LogDiagnosis& diagnosis) {
    for (const Advice& row : kAdvice) {
        if (row.language == diagnosis.language &&
            diagnosis.error_type.find(row.type_contains) != std::string::npos) {
            return row.advice;
        }
    }
    return kGeneralAdvice;
}

// The recorded fix for the log, looked up under the store's lock, which is released at once.
std::optional<std::string> recorded_fix(const database::SharedDatabase& db,
                                        std::string_view log) {
    auto store = db->lock();
    if (!store) return std::nullopt;
    auto found = solution_database::find_solution(**store, log);
    if (!found) return std::nullopt;
    return std::move(*found);
}

}  // namespace

std::string DeveloperEngine::search_symbols(const std::string& root,
                                            std::string_view query) const {
    const auto hits = code_analyzer::search_codebase(root, query);
    if (hits.empty()) {
        return "No occurrences of '" + std::string(query) + "' found in codebase '" + root + "'.";
    }
    std::string reply = "Found " + std::to_string(hits.size()) + " occurrence(s) of '" +
                        std::string(query) + "' in project structure:";
    for (const auto& hit : hits) {
        reply += '\n';
        reply += hit;
    }
    return reply;
}

std::string DeveloperEngine::analyze_error(const database::SharedDatabase& db,
                                           std::string_view log) const {
    if (auto fix = recorded_fix(db, log)) return "Known Solution Found:\n" + *fix;
    const auto diagnosis = log_analyzer::parse_log(log);
    if (!diagnosis) return std::string(kCannotParseText);
    std::string reply = "Developer Assistant: I detected a **" + diagnosis->language +
                        "** error (type: `" + diagnosis->error_type +
                        "`):\n- Description: " + diagnosis->message + "\n";
    if (diagnosis->location) reply += " - File Location: " + *diagnosis->location + "\n";
    reply += "\nSuggested Fix:\n";
    reply += advice_for(*diagnosis);
    return reply;
}

std::optional<std::string> configured_project_folder(const platform::Env& env) {
    auto folder = platform::absolute_dir_variable(env, kProjectDirVariable);
    if (!folder) return std::nullopt;
    return folder->string();
}

std::string default_project_folder(const platform::Env& env) {
    if (auto configured = configured_project_folder(env)) return std::move(*configured);
    if (auto data = platform::data_folder(env)) return data->string();
    return {};
}

}  // namespace vh::intelligence::developer_engine
