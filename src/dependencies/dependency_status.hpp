#pragma once
// Which of the four speech parts are installed: the two programs and their models, each looked
// up where resolve_path finds it (data folder, beside the executable, developer folder).

#include <filesystem>
#include <optional>

#include "core/json.hpp"
#include "platform/env.hpp"

namespace vh::dependencies {

struct DependencyStatus {
    bool whisper_cli = false;    // bin/whisper-cli
    bool whisper_model = false;  // models/ggml-tiny.bin, or models/ggml-base.bin
    bool piper_cli = false;      // bin/piper/piper
    bool piper_model = false;    // the voice's .onnx and its .onnx.json, both

    bool all_present() const { return whisper_cli && whisper_model && piper_cli && piper_model; }
};

// {"whisper_cli", "whisper_model", "piper_cli", "piper_model"} in that order.
OrderedJson to_json(const DependencyStatus& status);

// Whether one file of the layout (paths::kWhisperCli, ...) is present wherever resolve_path
// looks. Like resolve_path, a file found nowhere gets its parent folder made in the data folder.
bool is_present(std::string_view relative, const platform::Env& env,
                const std::optional<std::filesystem::path>& exe_folder);

// The status under the process's environment and executable. Never fails.
DependencyStatus check_dependencies();
// The same with the environment and the executable's folder given, for tests.
DependencyStatus check_dependencies(const platform::Env& env,
                                    const std::optional<std::filesystem::path>& exe_folder);

// The folder of the running executable, when it can be had.
std::optional<std::filesystem::path> executable_folder();

}  // namespace vh::dependencies
