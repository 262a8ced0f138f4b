#include "paths.hpp"

#include <system_error>

#include "platform/private_files.hpp"
#include "platform/system.hpp"
#include "text/utf8.hpp"

#ifndef VH_DEV_FALLBACK_DIR
#error "VH_DEV_FALLBACK_DIR must be defined by the build"
#endif

namespace vh::paths {
namespace {

// Splits on both separators, so Windows-style relative paths keep working.
std::filesystem::path relative_path(std::string_view relative) {
    std::filesystem::path result;
    std::size_t start = 0;
    while (start <= relative.size()) {
        const std::size_t end = relative.find_first_of("\\/", start);
        const std::string_view part =
            relative.substr(start, end == std::string_view::npos ? std::string_view::npos
                                                                  : end - start);
        if (!part.empty()) result /= std::filesystem::path(std::string(part));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return result;
}

std::string as_text(const std::filesystem::path& path) { return text::utf8_lossy(path.native()); }

}  // namespace

bool entry_exists(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return !error && status.type() != std::filesystem::file_type::not_found;
}

std::filesystem::path dev_fallback_dir() { return std::filesystem::path(VH_DEV_FALLBACK_DIR); }

std::string dev_fallback(std::string_view relative) {
    return as_text(dev_fallback_dir() / relative_path(relative));
}

std::string resolve_path(std::string_view relative, std::string_view fallback,
                         const platform::Env& env,
                         const std::optional<std::filesystem::path>& exe_folder) {
    const std::filesystem::path rel = relative_path(relative);

    std::optional<std::filesystem::path> candidate;
    if (const auto folder = platform::data_folder(env)) {
        candidate = *folder / rel;
        if (entry_exists(*candidate)) return as_text(*candidate);
    }
    if (exe_folder && !exe_folder->empty()) {
        const auto beside = *exe_folder / rel;
        if (entry_exists(beside)) return as_text(beside);
    }
    const std::filesystem::path fallback_path{std::string(fallback)};
    if (entry_exists(fallback_path) || !candidate) return std::string(fallback);

    // The data folder is the user's alone; a failure shows when the caller uses the path.
    (void)platform::make_private_folders(candidate->parent_path());
    return as_text(*candidate);
}

std::string resolve_path(std::string_view relative, std::string_view fallback) {
    const platform::ProcessEnv env;
    std::optional<std::filesystem::path> exe_folder;
    if (auto exe = platform::current_exe_path(); exe && exe->has_parent_path()) {
        exe_folder = exe->parent_path();
    }
    return resolve_path(relative, fallback, env, exe_folder);
}

}  // namespace vh::paths
