#pragma once
// The user's voice settings (voice model, speed, volume, emotional responsiveness,
// personality), kept one per row of the settings table, and the spoken commands that change
// them ("speak faster", "use bella voice", "friendly mode").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "database/db.hpp"
#include "voice/personality_engine.hpp"

namespace vh::voice {

struct VoicePreferences {
    std::string preferred_voice = "en_US-lessac-medium.onnx";
    float speaking_speed = 1.0F;
    float volume = 1.0F;
    float emotional_responsiveness = 0.8F;
    PersonalityMode personality = PersonalityMode::Assistant;

    static VoicePreferences default_preferences() { return {}; }

    // Each field from its setting; a missing, unreadable, unparsable or non-finite one ("nan",
    // "inf", or a number beyond single precision) keeps its default. Finite numbers are kept as
    // stored, without clamping.
    static VoicePreferences load_from_db(database::Database& db);

    // voice_preferred_voice, voice_personality, voice_speaking_speed, voice_volume,
    // voice_emotional_responsiveness in that order; stops at the first failing write. Numbers
    // are written in the shortest form that reads back to the same value ("1", "0.85").
    Result<void> save_to_db(database::Database& db) const;

    // When the text asks for a personality, a speed or a voice, changes the preferences in
    // place, saves them (a failed save is ignored) and gives the reply sentences in that order;
    // otherwise none and nothing is written.
    static std::optional<std::string> handle_voice_commands(VoicePreferences& preferences,
                                                            std::string_view text,
                                                            database::Database& db);

    // Every phrase handle_voice_commands acts on: the personality switches, the speed phrases
    // and the voice choices, in that order.
    static std::vector<std::string_view> command_phrases();

    friend bool operator==(const VoicePreferences&, const VoicePreferences&) = default;
};

// The shortest decimal text that reads back as the same single-precision value.
std::string format_f32(float value);

}  // namespace vh::voice
