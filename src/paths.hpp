#pragma once
// Where the assistant finds the files it does not carry inside its executable (the database,
// the speech programs and their models), and where it puts them when they are missing.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/env.hpp"

namespace vh::paths {

// The data-folder layout, relative to the data folder.
inline constexpr std::string_view kDatabaseFile = "vorn_halvex_os.db";
inline constexpr std::string_view kWhisperCli = "bin/whisper-cli";
inline constexpr std::string_view kPiper = "bin/piper/piper";
// The last spoken command, as recorded for the recognizer.
inline constexpr std::string_view kRecordingFile = "bin/input.wav";
inline constexpr std::string_view kGgmlTinyModel = "models/ggml-tiny.bin";
inline constexpr std::string_view kGgmlBaseModel = "models/ggml-base.bin";
inline constexpr std::string_view kPiperModels = "models/piper";
inline constexpr std::string_view kPiperVoice = "models/piper/en_US-lessac-medium.onnx";
inline constexpr std::string_view kPiperVoiceConfig =
    "models/piper/en_US-lessac-medium.onnx.json";

// An entry exists when its metadata can be read (links followed); a broken link does not.
bool entry_exists(const std::filesystem::path& path);

// The developer's copy of the data-folder layout, fixed when the program is configured.
std::filesystem::path dev_fallback_dir();

// The same file under dev_fallback_dir().
std::string dev_fallback(std::string_view relative);

// Finds a file by its path relative to the data folder ("bin\whisper-cli" and
// "bin/whisper-cli" are the same): first in the data folder, then beside the executable, then
// at `fallback`. A file found nowhere belongs in the data folder: its parent folder is made and
// that path is returned; without a data folder the fallback is returned. Never fails: file
// system errors count as "not there". The result is UTF-8 (invalid bytes replaced).
std::string resolve_path(std::string_view relative, std::string_view fallback);

// The same with the environment and the executable's folder given, for tests.
std::string resolve_path(std::string_view relative, std::string_view fallback,
                         const platform::Env& env,
                         const std::optional<std::filesystem::path>& exe_folder);

}  // namespace vh::paths
