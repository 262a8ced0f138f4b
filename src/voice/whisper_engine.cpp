#include "voice/whisper_engine.hpp"

#include <utility>

#include "diag/diag.hpp"
#include "paths.hpp"
#include "platform/linux/process_runner.hpp"
#include "platform/system.hpp"
#include "text/lines.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::voice {
namespace {

std::optional<std::filesystem::path> own_exe_folder() {
    if (auto exe = platform::current_exe_path(); exe && exe->has_parent_path()) {
        return exe->parent_path();
    }
    return std::nullopt;
}

bool keeps_line(std::string_view line) {
    if (text::trim(line).empty()) return false;
    if (line.starts_with("whisper_")) return false;
    return line.find("system_info") == std::string_view::npos;
}

}  // namespace

WhisperEngine::WhisperEngine(std::string program_path, std::shared_ptr<const platform::Env> env,
                             std::optional<std::filesystem::path> exe_folder,
                             WhisperServices services)
    : program_path_(std::move(program_path)),
      env_(std::move(env)),
      exe_folder_(std::move(exe_folder)),
      services_(std::move(services)) {
    if (!services_.runner) services_.runner = std::make_shared<platform::LinuxProcessRunner>();
}

WhisperEngine WhisperEngine::create(WhisperServices services) {
    return create(std::make_shared<platform::ProcessEnv>(), own_exe_folder(),
                  std::move(services));
}

WhisperEngine WhisperEngine::create(std::shared_ptr<const platform::Env> env,
                                    std::optional<std::filesystem::path> exe_folder,
                                    WhisperServices services) {
    std::string program = paths::resolve_path(
        paths::kWhisperCli, paths::dev_fallback(paths::kWhisperCli), *env, exe_folder);
    return WhisperEngine(std::move(program), std::move(env), std::move(exe_folder),
                         std::move(services));
}

Result<std::string> WhisperEngine::transcribe(const std::filesystem::path& wav) const {
    const auto resolve = [this](std::string_view relative) {
        return paths::resolve_path(relative, paths::dev_fallback(relative), *env_, exe_folder_);
    };
    const std::string base = resolve(paths::kGgmlBaseModel);
    const std::string model = paths::entry_exists(base) ? base : resolve(paths::kGgmlTinyModel);

    // Without the program, or with the program but no model to give it, the machine's own
    // recognizer answers when there is one.
    const bool program_there = paths::entry_exists(program_path_);
    const bool model_there = paths::entry_exists(model);
    if ((!program_there || !model_there) && services_.recognizer) return run_local(wav);
    if (!program_there) return err("Whisper executable not found at " + program_path_);
    if (!model_there) return err("Whisper model file not found at " + model);
    return run_program(wav, model);
}

Result<std::string> WhisperEngine::run_program(const std::filesystem::path& wav,
                                               const std::string& model) const {
    const std::string wav_text = text::utf8_lossy(wav.native());
    diag::out("WhisperEngine: Transcribing " + wav_text + " using model " + model + "...");
    platform::ProcessSpec job;
    job.program = program_path_;
    job.args = {"-m", model, "-f", wav.native(), "--no-timestamps", "-nt", "-np"};
    // No stdin data: the child reads /dev/null. The runner drains both streams at once, so a
    // chatty stderr never blocks the program.
    auto output = services_.runner->run(job);
    if (!output) return err(output.error());
    if (output->exit_code != 0) {
        return err("Whisper execution failed: " + text::utf8_lossy(output->err));
    }
    std::string transcript = transcript_from_output(output->out);
    diag::out("WhisperEngine: Transcription result = '" + transcript + "'");
    return transcript;
}

Result<std::string> WhisperEngine::run_local(const std::filesystem::path& wav) const {
    diag::out("WhisperEngine: whisper-cli is not available; transcribing " +
              text::utf8_lossy(wav.native()) + " with the local recognizer...");
    auto transcript = services_.recognizer->transcribe(wav, services_.phrases);
    if (!transcript) return transcript;
    diag::out("WhisperEngine: Transcription result = '" + *transcript + "'");
    return transcript;
}

std::string transcript_from_output(std::string_view output) {
    const std::string decoded = text::utf8_lossy(output);
    std::string joined;
    bool first = true;
    for (const std::string_view line : text::split_lines(decoded)) {
        if (!keeps_line(line)) continue;
        if (!first) joined += ' ';
        joined += line;
        first = false;
    }
    return text::trim(joined);
}

}  // namespace vh::voice
