#include "dependencies/dependency_status.hpp"

#include "paths.hpp"
#include "platform/system.hpp"

namespace vh::dependencies {

OrderedJson to_json(const DependencyStatus& status) {
    OrderedJson json = OrderedJson::object();
    json["whisper_cli"] = status.whisper_cli;
    json["whisper_model"] = status.whisper_model;
    json["piper_cli"] = status.piper_cli;
    json["piper_model"] = status.piper_model;
    return json;
}

bool is_present(std::string_view relative, const platform::Env& env,
                const std::optional<std::filesystem::path>& exe_folder) {
    return paths::entry_exists(std::filesystem::path(
        paths::resolve_path(relative, paths::dev_fallback(relative), env, exe_folder)));
}

DependencyStatus check_dependencies(const platform::Env& env,
                                    const std::optional<std::filesystem::path>& exe_folder) {
    const auto present = [&](std::string_view relative) {
        return is_present(relative, env, exe_folder);
    };
    DependencyStatus status;
    status.whisper_cli = present(paths::kWhisperCli);
    // The base model is looked up only when the tiny one is absent.
    status.whisper_model = present(paths::kGgmlTinyModel) || present(paths::kGgmlBaseModel);
    status.piper_cli = present(paths::kPiper);
    // The voice needs its configuration too: without it the model is of no use.
    status.piper_model = present(paths::kPiperVoice) && present(paths::kPiperVoiceConfig);
    return status;
}

std::optional<std::filesystem::path> executable_folder() {
    auto exe = platform::current_exe_path();
    if (!exe || !exe->has_parent_path()) return std::nullopt;
    return exe->parent_path();
}

DependencyStatus check_dependencies() {
    const platform::ProcessEnv env;
    return check_dependencies(env, executable_folder());
}

}  // namespace vh::dependencies
