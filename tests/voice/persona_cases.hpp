#pragma once
// What the persona tests share: every emotion and personality in order, and conversation rows
// made from the user's turns.

#include <string>
#include <vector>

#include "database/records.hpp"
#include "voice/emotion_engine.hpp"
#include "voice/personality_engine.hpp"

namespace vh::test {

inline constexpr voice::Emotion kAllEmotions[] = {
    voice::Emotion::Happy,      voice::Emotion::Excited,  voice::Emotion::Sad,
    voice::Emotion::Angry,      voice::Emotion::Frustrated, voice::Emotion::Confused,
    voice::Emotion::Stressed,   voice::Emotion::Focused,  voice::Emotion::Neutral};

inline constexpr voice::PersonalityMode kAllPersonalities[] = {
    voice::PersonalityMode::Assistant, voice::PersonalityMode::Friendly,
    voice::PersonalityMode::Professional, voice::PersonalityMode::Companion,
    voice::PersonalityMode::Developer};

inline std::string pair_name(voice::Emotion emotion, voice::PersonalityMode personality) {
    return std::string(voice::emotion_name(emotion)) + "/" +
           std::string(voice::personality_name(personality));
}

// The user's turns, listed most recent first, as the store hands them over: oldest first, with
// the assistant's answer after each. The answers hold words the rules look for ("error", short),
// so a reader that took them for the user's would show it.
inline std::vector<database::ConversationEntry> stored_history(
    const std::vector<std::string>& latest_first) {
    std::vector<database::ConversationEntry> rows;
    for (auto turn = latest_first.rbegin(); turn != latest_first.rend(); ++turn) {
        rows.push_back({0, "", "User", *turn});
        rows.push_back({0, "", "Vorn", "error"});
    }
    return rows;
}

}  // namespace vh::test
