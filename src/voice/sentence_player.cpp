#include "voice/sentence_player.hpp"

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "diag/diag.hpp"
#include "paths.hpp"
#include "text/numbers.hpp"
#include "voice/personality_engine.hpp"
#include "voice/speech_settings.hpp"
#include "voice/speech_style_engine.hpp"
#include "voice/synthesis_request.hpp"
#include "voice/wav_file.hpp"

namespace vh::voice {
namespace {

// Deletes the synthesized file on every way out of a sentence.
class RemoveOnExit {
public:
    explicit RemoveOnExit(std::filesystem::path path) : path_(std::move(path)) {}
    ~RemoveOnExit() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    RemoveOnExit(const RemoveOnExit&) = delete;
    RemoveOnExit& operator=(const RemoveOnExit&) = delete;

private:
    std::filesystem::path path_;
};

bool file_exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The whole file, or nothing when it cannot be read.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a synthesis gave: the WAV bytes, or nothing to play because the sentence was stopped.
using Synthesized = std::optional<std::vector<std::uint8_t>>;

struct PiperFiles {
    std::filesystem::path program;
    std::filesystem::path model;
};

// Piper's program and the voice's model, when both they and the model's configuration exist.
std::optional<PiperFiles> find_piper(const SentencePlayerServices& services,
                                     std::string_view voice) {
    PiperFiles files{services.resolve(paths::kPiper),
                     services.resolve(paths::kPiperModels) / model_file_name(voice)};
    if (!file_exists(files.program) || !file_exists(files.model) ||
        !file_exists(files.model.string() + ".json")) {
        return std::nullopt;
    }
    return files;
}

Result<Synthesized> synthesize_with_piper(const SentencePlayerServices& services,
                                          const PiperFiles& files,
                                          const std::filesystem::path& output,
                                          std::string_view shaped, const PiperTuning& tuning) {
    diag::out("TTS (Piper): Executing subprocess text='" + std::string(shaped) +
              "', voice=" + files.model.filename().string() +
              ", length_scale=" + text::format_fixed(tuning.length_scale, 3));
    const std::optional<std::stop_token> stop = tts::current::begin_synthesis();
    if (!stop) return Synthesized{};
    platform::ProcessSpec request;
    request.program = files.program.string();
    request.args = piper_arguments(files.model, output, tuning);
    request.stdin_data = std::string(shaped);
    request.stop = *stop;
    const Result<platform::ProcessOutput> ran = services.process_runner->run(request);
    // A synthesis whose stop source stop() took plays nothing, however it ended.
    if (!tts::current::end_synthesis()) return Synthesized{};
    if (!ran) return Error{ran.error()};
    if (ran->exit_code != 0) return err("Piper TTS subprocess returned failure status");
    return Synthesized{read_bytes(output)};
}

Result<Synthesized> synthesize_with_system_voice(const SentencePlayerServices& services,
                                                 std::string_view shaped, float rate) {
    diag::out(
        "TTS (Piper): Local Piper binaries or models not found. Falling back to Windows native "
        "speech synthesis.");
    if (!services.speech) return err("no system speech synthesizer");
    auto wav = services.speech->synthesize_ssml(build_ssml(shaped, rate));
    if (!wav) return Error{wav.error()};
    return Synthesized{std::move(*wav)};
}

// Plays the sound and waits for its length, or until stop() cuts the sentence. A play that
// fails (no output device) still waits, so replies keep their timing.
void play_and_wait(const SentencePlayerServices& services, std::vector<std::uint8_t> wav) {
    if (wav.empty()) return;
    const std::uint64_t duration_ms = get_wav_duration_ms_bytes(wav);
    // The channel copies the bytes; the state keeps the sound that is heard.
    if (!tts::current::hold_audio(wav)) return;
    (void)services.sound_out->play_wav(wav);
    const auto start = services.clock->steady_now();
    (void)services.clock->wait_until(start + std::chrono::milliseconds(duration_ms),
                                     [] { return !tts::current::is_playing(); }, {});
    services.sound_out->stop();
    tts::current::release_audio();
}

}  // namespace

std::filesystem::path synthesis_file(const std::filesystem::path& folder, std::uint64_t number) {
    return folder / ("vorn_piper_tts_" + std::to_string(number) + ".wav");
}

Result<void> process_and_play_sentence(const SentencePlayerServices& services,
                                       const tts::SentenceJob& job) {
    const PersonalityMode personality =
        read_voice_preferences(services.resolve(paths::kDatabaseFile)).personality;
    const SpeechStyle style = determine_style(job.emotion, personality);
    const std::string shaped = format_text_style(job.sentence, style);

    const std::optional<PiperFiles> piper =
        services.process_runner ? find_piper(services, job.voice) : std::nullopt;
    const std::filesystem::path output = synthesis_file(services.temp_folder, TTS_COUNTER++);
    const RemoveOnExit remove_output(output);

    Result<Synthesized> synthesized = Synthesized{};
    if (piper) {
        if (services.temp_folder.empty()) return err("no private temporary folder");
        synthesized = synthesize_with_piper(services, *piper, output, shaped,
                                            piper_tuning(job.speed, style));
    } else {
        synthesized =
            synthesize_with_system_voice(services, shaped, sentence_rate(job.speed, style));
    }
    if (!synthesized) return Error{synthesized.error()};
    if (*synthesized && services.sound_out && services.clock) {
        play_and_wait(services, std::move(**synthesized));
    }
    return ok();
}

}  // namespace vh::voice
