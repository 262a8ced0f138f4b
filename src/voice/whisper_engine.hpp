#pragma once
// Speech to text: one recorded WAV file becomes the text heard in it. The bundled recognizer
// program (whisper-cli with a ggml model from the data folder) does the work when it and a model
// are there; otherwise the machine's own recognizer, when the platform has one. The program path
// is found once, when the engine is made; the models are looked up afresh at every call, so a
// model downloaded while the assistant runs is used from the next utterance on.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "platform/env.hpp"
#include "platform/process_runner.hpp"
#include "platform/speech_recognizer.hpp"

namespace vh::voice {

// What the engine calls besides its files.
struct WhisperServices {
    // Runs the recognizer program; null means the system's.
    std::shared_ptr<platform::ProcessRunner> runner{};
    // The machine's recognizer, used when the program or its models are missing; may be null.
    std::shared_ptr<platform::SpeechRecognizer> recognizer{};
    // The commands the assistant understands, handed to the machine's recognizer.
    std::vector<std::string> phrases{};
};

class WhisperEngine {
public:
    // The engine over the program that resolve_path finds for bin/whisper-cli, with the copy in
    // the developer fallback folder as fallback (the process's environment and executable).
    static WhisperEngine create(WhisperServices services = {});
    // The same lookup with the environment and the executable's folder given; the models are
    // looked up through them too.
    static WhisperEngine create(std::shared_ptr<const platform::Env> env,
                                std::optional<std::filesystem::path> exe_folder,
                                WhisperServices services = {});

    const std::string& program_path() const noexcept { return program_path_; }
    const std::vector<std::string>& phrases() const noexcept { return services_.phrases; }

    // The text heard in the recording ("" when nothing was), or why there is none: "Whisper
    // executable not found at <program>", "Whisper model file not found at <tiny model>", the
    // system's text when the program cannot start, "Whisper execution failed: <its stderr>", or
    // the machine recognizer's error. Blocks until the recognizer is done; no time limit.
    // Immutable: calls from several threads run side by side.
    Result<std::string> transcribe(const std::filesystem::path& wav) const;

private:
    WhisperEngine(std::string program_path, std::shared_ptr<const platform::Env> env,
                  std::optional<std::filesystem::path> exe_folder, WhisperServices services);

    Result<std::string> run_program(const std::filesystem::path& wav,
                                    const std::string& model) const;
    Result<std::string> run_local(const std::filesystem::path& wav) const;

    std::string program_path_;
    std::shared_ptr<const platform::Env> env_;
    std::optional<std::filesystem::path> exe_folder_;
    WhisperServices services_;
};

// The transcript in the recognizer program's standard output (raw bytes): decoded as UTF-8
// with each invalid sequence replaced, split into lines (one CR before a LF removed), lines
// that are blank, begin with "whisper_" or hold "system_info" dropped, the rest joined with one
// space and the whole trimmed.
std::string transcript_from_output(std::string_view output);

}  // namespace vh::voice
