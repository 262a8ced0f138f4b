#include "voice/emotion_engine.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "text/phrases.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"
#include "voice/user_history.hpp"

namespace vh::voice {
namespace {

constexpr std::size_t kScored = 8;  // every emotion but Neutral

constexpr std::array<std::string_view, kScored + 1> kNames = {
    "happy", "excited", "sad", "angry", "frustrated", "confused", "stressed", "focused", "neutral"};

// One group per scored emotion, in the enumeration's order; a group scores its base once when
// any of its phrases occurs. Empty entries fill the fixed width and never match.
struct KeywordGroup {
    float base;
    std::array<std::string_view, 12> phrases;
};

constexpr std::array<KeywordGroup, kScored> kGroups = {{
    {2.5F,
     {"great", "happy", "thanks", "thank you", "love this", "perfect", "good job", "nice",
      "glad"}},
    {3.0F,
     {"awesome", "excited", "incredible", "amazing", "wonderful", "so cool", "woohoo",
      "unbelievable", "fantastic"}},
    {3.0F,
     {"sad", "unhappy", "depressed", "sorry", "unfortunately", "bad news", "lost", "hurt",
      "disappointed"}},
    {3.0F,
     {"angry", "furious", "hate", "mad", "stupid", "annoying", "idiot", "shut up", "nonsense"}},
    {3.0F,
     {"broken", "useless", "garbage", "waste", "not working", "fails", "again", "damn", "crap",
      "frustrated", "why doesn't this", "error again"}},
    {2.5F,
     {"confused", "don't understand", "not sure", "what is this", "what does it mean",
      "how do i", "why is it", "makes no sense", "stuck", "how to", "puzzled"}},
    {2.5F,
     {"stressed", "tired", "exhausted", "anxious", "worried", "pressure", "nervous",
      "stressed out"}},
    {2.5F,
     {"compile", "debug", "analyze", "refactor", "optimize", "implement", "code", "build", "run",
      "monitor", "test", "diagnose"}},
}};

// A winner below this is no emotion at all; it is also the floor of the confidence's total.
constexpr float kThreshold = 0.5F;

using Scores = std::array<float, kScored>;

void add(Scores& scores, Emotion emotion, float amount) {
    scores[static_cast<std::size_t>(emotion)] += amount;
}

bool is_ascii_punctuation(char32_t cp) {
    return (cp >= 0x21 && cp <= 0x2F) || (cp >= 0x3A && cp <= 0x40) ||
           (cp >= 0x5B && cp <= 0x60) || (cp >= 0x7B && cp <= 0x7E);
}

// At least 3 bytes, every code point upper case or ASCII punctuation ("STOP", "ÄÖÜ", "!!!";
// not "OK" nor "ABC1").
bool is_shouted(std::string_view word) {
    if (word.size() < 3) return false;
    for (std::size_t pos = 0; pos < word.size();) {
        const char32_t cp = text::next_code_point(word, pos);
        if (!text::is_upper(cp) && !is_ascii_punctuation(cp)) return false;
    }
    return true;
}

bool any_shouted(std::string_view text) {
    const auto words = text::split_white(text);
    return std::any_of(words.begin(), words.end(),
                       [](const std::string& word) { return is_shouted(word); });
}

bool holds(const std::string& message, std::string_view word) {
    return message.find(word) != std::string::npos;
}

// a, b, c: the user's three most recent turns, a the latest. Fewer than three: no rule applies.
void score_history(Scores& scores, const std::vector<database::ConversationEntry>& history) {
    const auto recent = recent_user_messages(history, 3);
    if (recent.size() < 3) return;
    const std::string& a = recent[0];
    const std::string& b = recent[1];
    const std::string& c = recent[2];
    if (holds(a, "error") && holds(b, "error") && holds(c, "error")) {
        add(scores, Emotion::Frustrated, 2.0F);
    }
    if (a.size() < 8 && b.size() < 8 && c.size() < 8) {
        add(scores, Emotion::Frustrated, 1.0F);
        add(scores, Emotion::Angry, 0.5F);
    }
    if (holds(a, "success") && holds(b, "success")) add(scores, Emotion::Happy, 1.2F);
}

}  // namespace

std::string_view emotion_name(Emotion emotion) { return kNames[static_cast<std::size_t>(emotion)]; }

Emotion emotion_from_str(std::string_view name) {
    const std::string lower = text::to_lower(name);
    for (std::size_t i = 0; i < kScored; ++i) {
        if (kNames[i] == lower) return static_cast<Emotion>(i);
    }
    return Emotion::Neutral;
}

EmotionResult detect_emotion(std::string_view text,
                             const std::vector<database::ConversationEntry>& history) {
    Scores scores{};
    const std::string lower = text::to_lower(text);
    for (std::size_t i = 0; i < kScored; ++i) {
        if (text::contains_any(lower, kGroups[i].phrases)) scores[i] = kGroups[i].base;
    }
    if (text.find('!') != std::string_view::npos) {
        add(scores, Emotion::Excited, 1.0F);
        add(scores, Emotion::Happy, 0.5F);
        add(scores, Emotion::Angry, 0.8F);
    }
    if (text.find('?') != std::string_view::npos) add(scores, Emotion::Confused, 1.5F);
    if (any_shouted(text)) {
        add(scores, Emotion::Angry, 1.5F);
        add(scores, Emotion::Excited, 1.2F);
    }
    score_history(scores, history);

    float total = 0.0F;
    for (const float score : scores) total += score;
    total += kThreshold;

    std::size_t winner = 0;
    for (std::size_t i = 1; i < kScored; ++i) {
        if (scores[i] > scores[winner]) winner = i;
    }
    EmotionResult result{static_cast<Emotion>(winner), scores[winner]};
    if (result.confidence < kThreshold) result = {Emotion::Neutral, kThreshold};
    result.confidence = std::clamp(result.confidence / total, 0.0F, 1.0F);
    return result;
}

EmotionResult ScoringEmotionEngine::detect_emotion(
    std::string_view text, const std::vector<database::ConversationEntry>& history) const {
    return voice::detect_emotion(text, history);
}

}  // namespace vh::voice
