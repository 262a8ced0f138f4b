#include "intelligence/developer_engine.hpp"

#include <filesystem>

#include "intelligence/code_analyzer.hpp"
#include "platform/system.hpp"

namespace vh::intelligence::developer_engine {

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
