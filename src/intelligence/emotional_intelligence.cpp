#include "intelligence/emotional_intelligence.hpp"

#include <array>
#include <span>

#include "text/phrases.hpp"
#include "text/unicode.hpp"
#include "voice/user_history.hpp"

namespace vh::intelligence::emotional_intelligence {
namespace {

// Phrase groups tested in order; empty entries fill the fixed width and never match.
struct Group {
    EmotionalState state;
    std::array<std::string_view, 12> phrases;
};

constexpr std::array<Group, 6> kToneGroups = {{
    {EmotionalState::Happy, {"laughing", "happy", "cheerful"}},
    {EmotionalState::Excited, {"excited", "loud_fast"}},
    {EmotionalState::Frustrated, {"angry", "frustrated", "harsh"}},
    {EmotionalState::Confused, {"hesitant", "confused"}},
    {EmotionalState::Stressed, {"stressed", "trembling", "nervous"}},
    {EmotionalState::Focused, {"focused", "monotone_fast"}},
}};

constexpr std::array<Group, 6> kTextGroups = {{
    {EmotionalState::Frustrated,
     {"annoyed", "broken", "stupid", "hate", "not working", "frustrated", "useless", "garbage",
      "error again", "why doesn't this", "damn", "crap"}},
    {EmotionalState::Excited,
     {"awesome", "excited", "incredible", "amazing", "wonderful", "great success", "woohoo",
      "perfect!", "so cool"}},
    {EmotionalState::Happy,
     {"great", "happy", "thanks", "thank you", "love this", "perfect", "good job", "nice"}},
    {EmotionalState::Stressed,
     {"worry", "anxious", "panic", "stressed", "deadline", "hurry", "late", "scared",
      "please help"}},
    {EmotionalState::Confused,
     {"confused", "don't understand", "not sure", "what is this", "what does it mean",
      "how do i", "why is it", "makes no sense", "stuck"}},
    {EmotionalState::Focused,
     {"compile", "debug", "analyze", "refactor", "optimize", "implement", "code", "build",
      "run"}},
}};

std::optional<EmotionalState> first_match(std::string_view text, std::span<const Group> groups) {
    const std::string lower = text::to_lower(text);
    for (const Group& group : groups) {
        if (text::contains_any(lower, group.phrases)) return group.state;
    }
    return std::nullopt;
}

bool history_is_frustrated(const std::vector<database::ConversationEntry>& history) {
    const auto recent = voice::recent_user_messages(history, 3);
    if (recent.size() < 3) return false;
    const std::string& a = recent[0];
    const std::string& b = recent[1];
    const std::string& c = recent[2];
    const auto has_error = [](const std::string& message) {
        return message.find("error") != std::string::npos;
    };
    if (has_error(a) && has_error(b) && has_error(c)) return true;
    return a.size() < 10 && b.size() < 10 && c.size() < 10 && a == b && b == c;
}

}  // namespace

EmotionalState detect_emotion(std::optional<std::string_view> voice_tone, std::string_view text,
                              const std::vector<database::ConversationEntry>& history) {
    if (voice_tone) {
        if (const auto state = first_match(*voice_tone, kToneGroups)) return *state;
    }
    if (const auto state = first_match(text, kTextGroups)) return *state;
    if (history_is_frustrated(history)) return EmotionalState::Frustrated;
    return EmotionalState::Neutral;
}

std::string adapt_response(EmotionalState state, std::string_view text) {
    std::string_view opening;
    switch (state) {
        case EmotionalState::Happy:
        case EmotionalState::Excited:
            opening = "Fantastic! \U0001F60A";
            break;
        case EmotionalState::Frustrated:
            opening = "I apologize for the frustration. Let's solve this immediately:";
            break;
        case EmotionalState::Confused:
            opening = "Let me break this down simply to clarify:";
            break;
        case EmotionalState::Stressed:
            opening =
                "Take a breath, I'm here to help you get this done. Let's go through it "
                "step-by-step:";
            break;
        case EmotionalState::Focused:
        case EmotionalState::Neutral:
            break;
    }
    if (opening.empty()) return std::string(text);
    return std::string(opening) + "\n\n" + std::string(text);
}

}  // namespace vh::intelligence::emotional_intelligence
