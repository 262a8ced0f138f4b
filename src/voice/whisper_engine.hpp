#pragma once
// The speech-to-text engine: for now it only knows where its program is. The path is found once,
// when the engine is made, and never changes.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/env.hpp"

namespace vh::voice {

class WhisperEngine {
public:
    explicit WhisperEngine(std::string program_path) : program_path_(std::move(program_path)) {}

    // The engine over the program that resolve_path finds for bin/whisper-cli, with the copy in
    // the developer fallback folder as fallback (the process's environment and executable).
    static WhisperEngine create();
    // The same lookup with the environment and the executable's folder given.
    static WhisperEngine create(const platform::Env& env,
                                const std::optional<std::filesystem::path>& exe_folder);

    const std::string& program_path() const noexcept { return program_path_; }

private:
    std::string program_path_;
};

}  // namespace vh::voice
