#include "voice/speech_services.hpp"

#include <memory>
#include <string>
#include <utility>

#include "diag/diag.hpp"
#include "paths.hpp"
#include "platform/files.hpp"
#include "voice/sentence_player.hpp"
#include "voice/speech_settings.hpp"

namespace vh::voice {
namespace {

std::filesystem::path resolve_speech_file(std::string_view relative) {
    return paths::resolve_path(relative, paths::dev_fallback(relative));
}

}  // namespace

tts::SpeechOutputServices program_speech_services(const platform::Platform& platform) {
    // The folder lives as long as the player that writes into it.
    std::shared_ptr<platform::TempDir> folder;
    if (auto made = platform::make_private_temp_dir("vorn_speech_"); made) {
        folder = std::make_shared<platform::TempDir>(std::move(*made));
    } else {
        diag::err("TTS (Piper): no private temporary folder: " + made.error());
    }
    SentencePlayerServices player{platform.process_runner, platform.speech, platform.sound_out,
                                  platform.clock, &resolve_speech_file,
                                  folder ? folder->path() : std::filesystem::path()};

    tts::SpeechOutputServices services;
    services.sound_out = platform.sound_out;
    services.read_settings = [] {
        return read_speech_settings(resolve_speech_file(paths::kDatabaseFile));
    };
    services.play_sentence = [player = std::move(player),
                              folder = std::move(folder)](const tts::SentenceJob& job) {
        return process_and_play_sentence(player, job);
    };
    return services;
}

}  // namespace vh::voice
