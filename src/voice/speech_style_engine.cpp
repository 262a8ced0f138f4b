#include "voice/speech_style_engine.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

#include "text/phrases.hpp"

namespace vh::voice {
namespace {

constexpr std::size_t kPersonalities = 5;
using Column = std::array<float, kPersonalities>;

// The base table, one column per field, indexed by the personality (Assistant, Friendly,
// Professional, Companion, Developer).
struct BaseTable {
    Column pitch;
    Column warmth;
    Column expressiveness;
    Column formality;
    Column focused_formality;  // the formality of a Focused user
    Column pause_length;
    Column rate;
};

constexpr BaseTable kBase = {
    {1.0F, 1.15F, 0.95F, 1.05F, 0.9F},
    {0.5F, 0.8F, 0.6F, 0.95F, 0.3F},
    {0.5F, 0.8F, 0.5F, 0.4F, 0.6F},
    {0.8F, 0.3F, 0.9F, 0.2F, 0.6F},
    {0.9F, 0.4F, 1.0F, 0.3F, 0.7F},
    {1.0F, 0.8F, 1.1F, 1.3F, 0.7F},
    {1.0F, 1.05F, 1.0F, 0.96F, 1.15F},
};

constexpr float kNoBound = std::numeric_limits<float>::infinity();

// Adds `amount`, then keeps the result at or above `floor` and at or below `cap`. The default
// changes nothing.
struct Shift {
    float amount = 0.0F;
    float floor = -kNoBound;
    float cap = kNoBound;

    float apply(float value) const { return std::min(std::max(value + amount, floor), cap); }
};

constexpr Shift raise(float amount) { return {amount, -kNoBound, 1.0F}; }
constexpr Shift lower(float amount, float floor) { return {-amount, floor, kNoBound}; }

// One emotion's adjustment; the defaults leave a field as it is.
struct Adjustment {
    float rate = 1.0F;
    float pause_length = 1.0F;
    float pitch = 1.0F;
    Shift warmth;
    Shift expressiveness;
    bool focused_formality = false;
};

// Indexed by the emotion, in the enumeration's order.
constexpr std::array<Adjustment, 9> kAdjustments = {{
    /* Happy */ {1.05F, 1.0F, 1.1F, raise(0.1F), raise(0.15F), false},
    /* Excited */ {1.12F, 0.75F, 1.2F, {}, raise(0.25F), false},
    /* Sad */ {0.84F, 1.4F, 0.9F, raise(0.2F), lower(0.2F, 0.1F), false},
    /* Angry */ {0.95F, 1.2F, 0.95F, raise(0.15F), {}, false},
    /* Frustrated */ {0.9F, 1.3F, 1.0F, raise(0.25F), lower(0.1F, 0.2F), false},
    /* Confused */ {0.92F, 1.25F, 1.0F, {}, {}, false},
    /* Stressed */ {0.88F, 1.35F, 1.0F, raise(0.2F), lower(0.15F, 0.2F), false},
    /* Focused */ {1.1F, 0.8F, 1.0F, {}, {}, true},
    /* Neutral */ {},
}};

constexpr float kMinFactor = 0.5F;
constexpr float kMaxFactor = 2.0F;

// Pause marks go in for styles warmer than this and slower than kPauseRate.
constexpr float kPauseWarmth = 0.85F;
constexpr float kPauseRate = 0.95F;

}  // namespace

SpeechStyle determine_style(Emotion emotion, PersonalityMode personality) {
    const auto p = static_cast<std::size_t>(personality);
    const Adjustment& adjust = kAdjustments[static_cast<std::size_t>(emotion)];
    SpeechStyle style;
    style.rate = std::clamp(kBase.rate[p] * adjust.rate, kMinFactor, kMaxFactor);
    style.pause_length =
        std::clamp(kBase.pause_length[p] * adjust.pause_length, kMinFactor, kMaxFactor);
    style.pitch = kBase.pitch[p] * adjust.pitch;
    style.warmth = adjust.warmth.apply(kBase.warmth[p]);
    style.expressiveness = adjust.expressiveness.apply(kBase.expressiveness[p]);
    style.formality = adjust.focused_formality ? kBase.focused_formality[p] : kBase.formality[p];
    return style;
}

std::string format_text_style(std::string_view text, const SpeechStyle& style) {
    std::string out(text);
    if (style.warmth > kPauseWarmth && style.rate < kPauseRate) {
        for (const std::string_view mark : {", ", "; ", " - "}) {
            out = text::replace_all(out, mark, "... ");
        }
    }
    out = text::replace_all(out, "  ", " ");
    return text::replace_all(out, "...", "... ");
}

SpeechStyle TableSpeechStyleEngine::determine_style(Emotion emotion,
                                                    PersonalityMode personality) const {
    return voice::determine_style(emotion, personality);
}

std::string TableSpeechStyleEngine::format_text_style(std::string_view text,
                                                      const SpeechStyle& style) const {
    return voice::format_text_style(text, style);
}

}  // namespace vh::voice
