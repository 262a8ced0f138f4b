#include "platform/system.hpp"

#include <string_view>

namespace vh::platform {
namespace {

constexpr std::string_view kAppFolder = "vorn_halvex_os";

}  // namespace

std::optional<std::filesystem::path> absolute_dir_variable(const Env& env, std::string_view name) {
    auto value = env.get(name);
    if (!value || value->empty()) return std::nullopt;
    std::filesystem::path path(*value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

std::optional<std::filesystem::path> home_folder(const Env& env) {
    return absolute_dir_variable(env, "HOME");
}

std::optional<std::filesystem::path> home_folder(const Env& env,
                                                 std::optional<std::filesystem::path> fallback) {
    if (auto profile = absolute_dir_variable(env, "USERPROFILE")) return profile;
    if (auto home = absolute_dir_variable(env, "HOME")) return home;
    return fallback;
}

std::optional<std::filesystem::path> data_folder(const Env& env) {
    if (auto base = absolute_dir_variable(env, "LOCALAPPDATA")) return *base / kAppFolder;
    if (auto base = absolute_dir_variable(env, "XDG_DATA_HOME")) return *base / kAppFolder;
    if (auto home = home_folder(env)) {
        return *home / ".local" / "share" / kAppFolder;
    }
    return std::nullopt;
}

}  // namespace vh::platform
