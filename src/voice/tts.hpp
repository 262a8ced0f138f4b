#pragma once
// Speech output. speak() cuts a text into sentences and queues them; one worker thread, started
// on demand, hands them one at a time to the sentence player while the caller goes on. stop()
// silences everything and keeps what was still queued for resume(). The process has one speech
// output; install() gives it the sound channel, the settings reader and the sentence player.
//
// Lock order: a caller may hold the store's lock while it calls in here; nothing in here takes
// another lock while it holds the speech output's own.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "platform/sound.hpp"
#include "voice/emotion_engine.hpp"

namespace vh::voice::tts {

inline constexpr std::string_view kDefaultVoice = "en_US-lessac-medium.onnx";

// The voice settings one utterance is spoken with.
struct SpeechSettings {
    float speed = 1.0F;
    std::string voice{kDefaultVoice};
    Emotion emotion = Emotion::Neutral;

    friend bool operator==(const SpeechSettings&, const SpeechSettings&) = default;
};

// One sentence as the worker hands it to the sentence player.
struct SentenceJob {
    std::string sentence;
    std::string voice;
    float speed = 1.0F;
    Emotion emotion = Emotion::Neutral;

    friend bool operator==(const SentenceJob&, const SentenceJob&) = default;
};

struct SpeechOutputServices {
    // The process's one sound channel; stop() silences it.
    std::shared_ptr<platform::SoundOut> sound_out;
    // Read afresh by every speak(); absent gives the default settings.
    std::function<SpeechSettings()> read_settings;
    // Synthesizes and plays one sentence and returns when it has ended or was stopped; absent
    // drops each sentence at once.
    std::function<Result<void>(const SentenceJob&)> play_sentence;
    // Starts the worker thread; absent starts a detached thread named "vh-speech". The error
    // leaves the sentences queued for the next speak() or resume().
    std::function<Result<void>(std::function<void()>)> start_thread;
};

// Replaces the services; sentences already queued are played with the new ones.
void install(SpeechOutputServices services);

// Queues the text's sentences behind those already queued and returns at once. The error is
// only a poisoned state lock; callers may ignore it.
Result<void> speak(std::string_view text);

// Silences speech at once: the queued sentences become the resume list, the sentence in work
// is cut and the sound channel purged. Harmless when nothing is spoken.
void stop();

// Queues the resume list again; a second resume() finds it empty.
Result<void> resume();

// True while a worker runs or a sentence is in work; false when the state lock is poisoned.
bool is_speaking();

// Blocks until is_speaking() is false (true) or the deadline passes (false). Nothing polls:
// the worker wakes the waiters as it ends.
bool wait_until_silent(std::chrono::steady_clock::time_point deadline);

// The text cut into sentences: words split at white space, each sentence ended by a word
// whose last byte is "!" or "?", or "." unless the word is an abbreviation ("Dr.", "e.g.",
// and every word of three bytes or more ending like one, such as "total."). Sentences hold
// their words separated by single spaces; blank ones are left out.
std::vector<std::string> split_sentences(std::string_view text);

// The voice a stored preference is spoken with: "af_bella.bin" and "af_sarah.bin", and any
// name that is not a plain file name (holding "/" or "\", or beginning with "."), give the
// default voice.
std::string usable_voice(std::string_view preferred);

// For the sentence player, on the worker thread, about the sentence in work.
namespace current {

// False once stop() has cut the sentence.
bool is_playing();

// Registers a synthesis that stop() may cancel and gives its token; none when the sentence was
// already stopped.
std::optional<std::stop_token> begin_synthesis();

// Ends the synthesis begun last; false when stop() took it meanwhile.
bool end_synthesis();

// Keeps the sound being played; false (nothing kept) when the sentence was already stopped.
bool hold_audio(std::vector<std::uint8_t> wav);

// Releases the sound kept.
void release_audio();

}  // namespace current

// For tests: poisons the state's lock (true) or heals it (false).
void poison_state_for_test(bool poisoned);

// The installed sound channel, or null.
std::shared_ptr<platform::SoundOut> sound_out();

}  // namespace vh::voice::tts
