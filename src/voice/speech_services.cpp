#include "voice/speech_services.hpp"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "core/never_destroyed.hpp"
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

// The temporary folder of the speech a program installed.
struct InstalledFolder {
    std::mutex mutex;
    std::shared_ptr<platform::TempDir> folder;
};

InstalledFolder& installed_folder() { return never_destroyed<InstalledFolder>(); }

std::shared_ptr<platform::TempDir> make_speech_folder() {
    auto made = platform::make_private_temp_dir("vorn_speech_");
    if (made) return std::make_shared<platform::TempDir>(std::move(*made));
    diag::err("TTS (Piper): no private temporary folder: " + made.error());
    return nullptr;
}

// The services over the platform, writing into the folder (none: Piper is not used).
tts::SpeechOutputServices make_services(const platform::Platform& platform,
                                        std::shared_ptr<platform::TempDir> folder) {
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

}  // namespace

tts::SpeechOutputServices program_speech_services(const platform::Platform& platform) {
    // The folder lives as long as the player that writes into it.
    return make_services(platform, make_speech_folder());
}

void install_program_speech(const platform::Platform& platform) {
    auto folder = make_speech_folder();
    tts::install(make_services(platform, folder));
    InstalledFolder& installed = installed_folder();
    std::lock_guard lock(installed.mutex);
    installed.folder = std::move(folder);
}

void uninstall_program_speech() {
    tts::stop();
    tts::install({});
    InstalledFolder& installed = installed_folder();
    std::lock_guard lock(installed.mutex);
    if (!installed.folder) return;
    // A sentence still in work may hold the folder a little longer; the process ends before
    // it would let go, so the folder goes now.
    std::error_code ignored;
    std::filesystem::remove_all(installed.folder->path(), ignored);
    installed.folder.reset();
}

}  // namespace vh::voice
