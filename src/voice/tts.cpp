#include "voice/tts.hpp"

#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <iterator>
#include <mutex>
#include <utility>

#include "core/guarded.hpp"
#include "core/never_destroyed.hpp"
#include "diag/diag.hpp"
#include "rt/serial_queue.hpp"
#include "text/unicode.hpp"

namespace vh::voice::tts {
namespace {

// The state of the speech output, shared by the callers and the worker.
struct TtsState {
    // The synthesis of the sentence in work; stop() takes it and requests the stop.
    std::optional<std::stop_source> current_process;
    // The sentences waiting, and whether the worker that speaks them runs.
    rt::SerialQueue<std::string> sentence_queue{"vh-speech"};
    std::string voice{kDefaultVoice};
    std::vector<std::string> resume_queue;
    // The WAV being played. The channel plays its own copy, so this only says what is heard.
    std::optional<std::vector<std::uint8_t>> current_audio;
    float speed = 1.0F;
    bool is_playing = false;
    Emotion emotion = Emotion::Neutral;
};

Guarded<TtsState>& TTS_STATE() { return never_destroyed<Guarded<TtsState>>(); }

// The services live beside the state, so stop() can purge the channel even when the state's
// lock is poisoned.
struct InstalledServices {
    std::mutex mutex;
    std::shared_ptr<const SpeechOutputServices> services =
        std::make_shared<const SpeechOutputServices>();
};

std::shared_ptr<const SpeechOutputServices> services() {
    auto& slot = never_destroyed<InstalledServices>();
    std::lock_guard lock(slot.mutex);
    return slot.services;
}

// Woken whenever speech falls silent. Its lock is taken before the state's (the waiters test
// is_speaking() under it) and never while the state's is held.
struct Silence {
    std::mutex mutex;
    std::condition_variable fell_silent;
};

Silence& silence() { return never_destroyed<Silence>(); }

void announce_silence() {
    auto& s = silence();
    std::lock_guard lock(s.mutex);
    s.fell_silent.notify_all();
}

bool is_abbreviation(std::string_view word) {
    static constexpr std::array<std::string_view, 10> kAbbreviations = {
        "mr.", "ms.", "dr.", "prof.", "sr.", "jr.", "e.g.", "i.e.", "vs.", "al."};
    const std::string lower = text::to_lower(word);
    if (lower.size() < 3) return false;
    for (std::string_view abbreviation : kAbbreviations) {
        if (std::string_view(lower).ends_with(abbreviation)) return true;
    }
    return false;
}

bool ends_sentence(std::string_view word) {
    const char last = word.back();
    if (last == '!' || last == '?') return true;
    return last == '.' && !is_abbreviation(word);
}

void run_worker_loop();

// With the state locked: starts a worker unless one runs or nothing waits. A worker that
// cannot start leaves the sentences queued for the next call.
void ensure_worker(TtsState& state, const SpeechOutputServices& services) {
    if (auto started = state.sentence_queue.ensure_worker(services.start_thread, run_worker_loop);
        !started) {
        diag::err("TTS (Piper): could not start the speech worker: " + started.error());
    }
}

// Takes the next sentence with the settings to speak it; none when the queue is empty, which
// also ends the worker and lets the waiters for silence go.
std::optional<SentenceJob> next_job() {
    if (auto state = TTS_STATE().lock()) {
        TtsState& s = **state;
        if (auto sentence = s.sentence_queue.take()) {
            s.is_playing = true;
            return SentenceJob{std::move(*sentence), s.voice, s.speed, s.emotion};
        }
    }
    // Also with the lock poisoned, which reads as silent.
    announce_silence();
    return std::nullopt;
}

void finish_job() {
    if (auto state = TTS_STATE().lock()) (**state).is_playing = false;
}

void run_worker_loop() {
    while (auto job = next_job()) {
        const auto installed = services();
        Result<void> played = ok();
        try {
            if (installed->play_sentence) played = installed->play_sentence(*job);
        } catch (const std::exception& e) {
            played = err(e.what());
        } catch (...) {
            played = err("unknown failure");
        }
        if (!played) diag::err("TTS (Piper): Error playing sentence: " + played.error());
        finish_job();
    }
}

}  // namespace

void install(SpeechOutputServices installed) {
    auto& slot = never_destroyed<InstalledServices>();
    std::lock_guard lock(slot.mutex);
    slot.services = std::make_shared<const SpeechOutputServices>(std::move(installed));
}

std::vector<std::string> split_sentences(std::string_view text) {
    std::vector<std::string> sentences;
    std::string current;
    const auto close_sentence = [&] {
        std::string sentence = text::trim(current);
        if (!sentence.empty()) sentences.push_back(std::move(sentence));
        current.clear();
    };
    for (const std::string& word : text::split_white(text)) {
        current += word;
        current += ' ';
        if (ends_sentence(word)) close_sentence();
    }
    close_sentence();
    return sentences;
}

std::string usable_voice(std::string_view preferred) {
    if (preferred == "af_bella.bin" || preferred == "af_sarah.bin") {
        return std::string(kDefaultVoice);
    }
    if (preferred.empty() || preferred.front() == '.' ||
        preferred.find_first_of("/\\") != std::string_view::npos) {
        return std::string(kDefaultVoice);
    }
    return std::string(preferred);
}

Result<void> speak(std::string_view text) {
    const auto installed = services();
    SpeechSettings settings = installed->read_settings ? installed->read_settings()
                                                       : SpeechSettings{};
    settings.voice = usable_voice(settings.voice);
    std::vector<std::string> sentences = split_sentences(text);
    diag::out("TTS (Piper): Segmented text into " + std::to_string(sentences.size()) +
              " sentences for streaming");

    auto state = TTS_STATE().lock();
    if (!state) return err(state.error());
    TtsState& s = **state;
    s.voice = std::move(settings.voice);
    s.speed = settings.speed;
    s.emotion = settings.emotion;
    for (std::string& sentence : sentences) s.sentence_queue.push(std::move(sentence));
    ensure_worker(s, *installed);
    return ok();
}

void stop() {
    const auto installed = services();
    auto state = TTS_STATE().lock();
    if (state) {
        TtsState& s = **state;
        std::deque<std::string>& waiting = s.sentence_queue.items();
        s.resume_queue.assign(std::make_move_iterator(waiting.begin()),
                              std::make_move_iterator(waiting.end()));
        waiting.clear();
        s.is_playing = false;
        if (s.current_process) {
            s.current_process->request_stop();
            s.current_process.reset();
        }
    }
    if (installed->sound_out) installed->sound_out->stop();
    if (state) (**state).current_audio.reset();
}

Result<void> resume() {
    const auto installed = services();
    auto state = TTS_STATE().lock();
    if (!state) return err(state.error());
    TtsState& s = **state;
    if (s.resume_queue.empty()) return ok();
    for (std::string& sentence : s.resume_queue) s.sentence_queue.push(std::move(sentence));
    s.resume_queue.clear();
    ensure_worker(s, *installed);
    return ok();
}

bool is_speaking() {
    auto state = TTS_STATE().lock();
    if (!state) return false;
    return (**state).sentence_queue.worker_running() || (**state).is_playing;
}

bool wait_until_silent(std::chrono::steady_clock::time_point deadline) {
    auto& s = silence();
    std::unique_lock lock(s.mutex);
    return s.fell_silent.wait_until(lock, deadline, [] { return !is_speaking(); });
}

std::shared_ptr<platform::SoundOut> sound_out() { return services()->sound_out; }

void poison_state_for_test(bool poisoned) {
    if (poisoned) {
        TTS_STATE().poison_for_test();
        announce_silence();  // a poisoned state reads as silent
    } else {
        TTS_STATE().clear_poison_for_test();
    }
}

namespace current {

bool is_playing() {
    auto state = TTS_STATE().lock();
    return state && (**state).is_playing;
}

std::optional<std::stop_token> begin_synthesis() {
    auto state = TTS_STATE().lock();
    if (!state || !(**state).is_playing) return std::nullopt;
    std::stop_source source;
    std::stop_token token = source.get_token();
    (**state).current_process = std::move(source);
    return token;
}

bool end_synthesis() {
    auto state = TTS_STATE().lock();
    if (!state || !(**state).current_process) return false;
    (**state).current_process.reset();
    return true;
}

bool hold_audio(std::vector<std::uint8_t> wav) {
    auto state = TTS_STATE().lock();
    if (!state || !(**state).is_playing) return false;
    (**state).current_audio = std::move(wav);
    return true;
}

void release_audio() {
    if (auto state = TTS_STATE().lock()) (**state).current_audio.reset();
}

}  // namespace current

}  // namespace vh::voice::tts
