// The recovery engine's search for a missing file in the user's usual folders.

#include <system_error>

#include "diag/diag.hpp"
#include "intelligence/recovery_engine.hpp"
#include "platform/system.hpp"
#include "text/debug_quote.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::intelligence::recovery_engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSearchFolders[] = {"Downloads", "Documents", "Desktop"};

// The text after the last "/" or "\\"; empty when there is none.
std::string_view last_component(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<fs::path> first_match(const fs::path& folder, const std::string& target) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code entry_error;
        if (!fs::is_regular_file(it->path(), entry_error)) continue;
        const std::string name = it->path().filename().string();
        if (!text::is_valid_utf8(name)) continue;
        const std::string lowered = text::to_lower(name);
        if (lowered.find(target) != std::string::npos || target.find(lowered) != std::string::npos) {
            return it->path();
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> RecoveryEngine::recover_file_not_found(
    const platform::Platform& platform, std::string_view path,
    const std::optional<fs::path>& home_fallback) {
    diag::out("RecoveryEngine: Handling file not found for '" + std::string(path) + "'");
    const std::string_view name = last_component(path);
    if (name.empty() || !text::is_valid_utf8(name) || !platform.env) return std::nullopt;
    const std::string target = text::to_lower(name);
    const auto home = platform::home_folder(*platform.env, home_fallback);
    if (!home) return std::nullopt;
    for (const char* folder : kSearchFolders) {
        if (const auto found = first_match(*home / folder, target)) {
            diag::out("RecoveryEngine: Found alternative match: " +
                      text::debug_quote(found->string()));
            return found->string();
        }
    }
    return std::nullopt;
}

}  // namespace vh::intelligence::recovery_engine
