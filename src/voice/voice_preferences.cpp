#include "voice/voice_preferences.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>

#include "text/numbers.hpp"
#include "text/phrases.hpp"
#include "text/unicode.hpp"

namespace vh::voice {
namespace {

// The stored number, or none when it is missing, unreadable, not a number or not finite: "nan"
// and "inf" read as numbers, but an infinite or undefined speed must never reach the speech
// output.
std::optional<float> load_float(database::Database& db, std::string_view key) {
    const auto value = db.get_setting(key);
    if (!value || !*value) return std::nullopt;
    const auto parsed = text::parse_real_strict(**value);
    if (!parsed) return std::nullopt;
    const auto number = static_cast<float>(*parsed);
    if (!std::isfinite(number)) return std::nullopt;
    return number;
}


// The speed sentence, with one decimal of the exact stored value.
std::string speed_sentence(float speed) {
    return "Setting speed to " + text::format_fixed(speed, 1) + " multiplier. ";
}

constexpr std::array<std::string_view, 4> kSlowerPhrases = {"speak slower", "talk slower",
                                                             "slower speed", "speak slow"};
constexpr std::array<std::string_view, 4> kFasterPhrases = {"speak faster", "talk faster",
                                                             "faster speed", "speak fast"};
constexpr std::array<std::string_view, 2> kNormalSpeedPhrases = {"normal speed",
                                                                  "default speed"};

struct VoiceChoice {
    std::array<std::string_view, 3> phrases;  // empty entries unused
    std::string_view file;
    std::string_view reply;
};

constexpr std::array<VoiceChoice, 4> kVoiceChoices = {{
    {{"use bella voice", "bella voice", ""}, "af_bella.onnx", "Using Bella voice. "},
    {{"use adam voice", "adam voice", ""}, "am_adam.onnx", "Using Adam voice. "},
    {{"use sarah voice", "sarah voice", "assistant voice"}, "af_sarah.onnx",
     "Using Sarah voice. "},
    {{"use emma voice", "emma voice", "professional voice"}, "bf_emma.onnx",
     "Using Emma voice. "},
}};

}  // namespace

std::string format_f32(float value) {
    std::array<char, 64> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::fixed);
    return std::string(buffer.data(), written.ptr);
}

VoicePreferences VoicePreferences::load_from_db(database::Database& db) {
    VoicePreferences prefs;
    if (const auto voice = db.get_setting("voice_preferred_voice"); voice && *voice) {
        prefs.preferred_voice = **voice;
    }
    prefs.personality = load_personality(db);
    prefs.speaking_speed = load_float(db, "voice_speaking_speed").value_or(prefs.speaking_speed);
    prefs.volume = load_float(db, "voice_volume").value_or(prefs.volume);
    prefs.emotional_responsiveness = load_float(db, "voice_emotional_responsiveness")
                                         .value_or(prefs.emotional_responsiveness);
    return prefs;
}

Result<void> VoicePreferences::save_to_db(database::Database& db) const {
    if (auto saved = db.set_setting("voice_preferred_voice", preferred_voice); !saved) return saved;
    if (auto saved = save_personality(personality, db); !saved) return saved;
    if (auto saved = db.set_setting("voice_speaking_speed", format_f32(speaking_speed)); !saved) {
        return saved;
    }
    if (auto saved = db.set_setting("voice_volume", format_f32(volume)); !saved) return saved;
    return db.set_setting("voice_emotional_responsiveness", format_f32(emotional_responsiveness));
}

std::vector<std::string_view> VoicePreferences::command_phrases() {
    std::vector<std::string_view> phrases = personality_switch_phrases();
    for (const auto& group : {std::span<const std::string_view>(kSlowerPhrases),
                              std::span<const std::string_view>(kFasterPhrases),
                              std::span<const std::string_view>(kNormalSpeedPhrases)}) {
        phrases.insert(phrases.end(), group.begin(), group.end());
    }
    for (const VoiceChoice& choice : kVoiceChoices) {
        for (const std::string_view phrase : choice.phrases) {
            if (!phrase.empty()) phrases.push_back(phrase);
        }
    }
    return phrases;
}

std::optional<std::string> VoicePreferences::handle_voice_commands(VoicePreferences& preferences,
                                                                   std::string_view text,
                                                                   database::Database& db) {
    std::string reply;
    bool handled = false;
    if (const auto mode = detect_switch_command(text)) {
        preferences.personality = *mode;
        reply += "Personality switched to " + std::string(personality_name(*mode)) + ". ";
        handled = true;
    }

    const std::string lower = text::to_lower(text);
    if (text::contains_any(lower, kSlowerPhrases)) {
        preferences.speaking_speed = std::max(preferences.speaking_speed - 0.15F, 0.6F);
        reply += speed_sentence(preferences.speaking_speed);
        handled = true;
    } else if (text::contains_any(lower, kFasterPhrases)) {
        preferences.speaking_speed = std::min(preferences.speaking_speed + 0.15F, 1.8F);
        reply += speed_sentence(preferences.speaking_speed);
        handled = true;
    } else if (text::contains_any(lower, kNormalSpeedPhrases)) {
        preferences.speaking_speed = 1.0F;
        reply += "Resetting speed to normal. ";
        handled = true;
    }

    for (const VoiceChoice& choice : kVoiceChoices) {
        if (text::contains_any(lower, choice.phrases)) {
            preferences.preferred_voice = std::string(choice.file);
            reply += choice.reply;
            handled = true;
            break;
        }
    }

    if (!handled) return std::nullopt;
    (void)preferences.save_to_db(db);
    return text::trim(reply);
}

}  // namespace vh::voice
