#include "voice/speech_settings.hpp"

#include <optional>
#include <system_error>
#include <utility>

#include "database/db.hpp"

namespace vh::voice {
namespace {

std::optional<database::Database> open_existing(const std::filesystem::path& db_file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(db_file, ec)) return std::nullopt;
    auto db = database::Database::open(db_file.string());
    if (!db) return std::nullopt;
    return std::move(*db);
}

}  // namespace

tts::SpeechSettings read_speech_settings(const std::filesystem::path& db_file) {
    tts::SpeechSettings settings;
    auto db = open_existing(db_file);
    if (!db) return settings;
    const VoicePreferences prefs = VoicePreferences::load_from_db(*db);
    settings.speed = prefs.speaking_speed;
    settings.voice = prefs.preferred_voice;
    if (auto emotion = db->get_setting("voice_active_emotion"); emotion && *emotion) {
        settings.emotion = emotion_from_str(**emotion);
    }
    return settings;
}

VoicePreferences read_voice_preferences(const std::filesystem::path& db_file) {
    auto db = open_existing(db_file);
    if (!db) return VoicePreferences::default_preferences();
    return VoicePreferences::load_from_db(*db);
}

}  // namespace vh::voice
