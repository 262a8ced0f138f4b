#include "voice/whisper_engine.hpp"

#include "paths.hpp"

namespace vh::voice {

WhisperEngine WhisperEngine::create() {
    return WhisperEngine(
        paths::resolve_path(paths::kWhisperCli, paths::dev_fallback(paths::kWhisperCli)));
}

WhisperEngine WhisperEngine::create(const platform::Env& env,
                                    const std::optional<std::filesystem::path>& exe_folder) {
    return WhisperEngine(paths::resolve_path(
        paths::kWhisperCli, paths::dev_fallback(paths::kWhisperCli), env, exe_folder));
}

}  // namespace vh::voice
