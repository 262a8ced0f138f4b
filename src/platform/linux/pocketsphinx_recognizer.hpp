#pragma once
// The machine's own speech recognizer: CMU PocketSphinx with the US English model that Debian's
// pocketsphinx-en-us installs. Each utterance is decoded first against a grammar of the
// assistant's commands; when the grammar finds nothing, fits the sound poorly, or hears the
// beginning of a command that takes the user's own words, the same audio is decoded again with
// the model's general English language model, so free questions and free words get through
// too. Only this file's source sees PocketSphinx's headers.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "platform/speech_recognizer.hpp"

namespace vh::platform {

struct PocketSphinxModel {
    std::filesystem::path acoustic;        // the acoustic model folder
    std::filesystem::path dictionary;      // the pronouncing dictionary
    std::filesystem::path language_model;  // the general English n-gram model
};

// Where Debian's pocketsphinx-en-us puts the model.
inline const std::filesystem::path kPocketSphinxModelFolder = "/usr/share/pocketsphinx/model/en-us";

// The model in that folder (or another laid out the same way), when its files are there.
std::optional<PocketSphinxModel> installed_pocketsphinx_model(
    const std::filesystem::path& folder = kPocketSphinxModelFolder);

// The 16-bit samples of a 16 kHz mono 16-bit PCM WAV file, read through the project's sound
// reader. Any other recording is refused with "Cannot transcribe <path>: it is 48000 Hz with 2
// channels; 16000 Hz mono 16-bit is needed" (its own rate, channels and, when the samples are
// not 16-bit, their kind).
Result<std::vector<std::int16_t>> read_recognizer_wav(const std::filesystem::path& wav);

// What one utterance gave, pass by pass.
struct Recognition {
    std::string text;  // the transcript
    // What the grammar heard (none: no grammar, or no hypothesis); after a command's opening,
    // the free words are those the general model heard there in the whole utterance.
    std::optional<std::string> grammar_text;
    bool free_words = false;  // the grammar heard a command's opening followed by other words
    double grammar_fit = 0.0;                  // the grammar path's score per frame
    std::optional<std::string> general_text;   // none: the general pass did not run
    double general_fit = 0.0;                  // the general path's score per frame
    std::chrono::duration<double, std::milli> grammar_time{};
    std::chrono::duration<double, std::milli> general_time{};
};

// The transcript of an utterance: the grammar's text when its path fits the sound well enough
// (score per frame at least the threshold), or when it still fits clearly better than the
// general model's own path (by at least the margin per frame); else the general model's text,
// or "" when neither heard anything.
std::string choose_transcript(const Recognition& heard, double grammar_fit_threshold,
                              double general_margin);

class PocketSphinxRecognizer final : public SpeechRecognizer {
public:
    // A grammar result whose path score per frame is below this goes to the general pass; the
    // figure comes from measurement (bench/speech_recognition_bench.cpp, docs/benchmarks.md).
    static constexpr double kDefaultGrammarFit = -35.0;
    // Below it, the grammar's text is still taken when its fit is at least this much better
    // than the general pass's.
    static constexpr double kDefaultGeneralMargin = 9.0;

    explicit PocketSphinxRecognizer(PocketSphinxModel model,
                                    double grammar_fit_threshold = kDefaultGrammarFit);
    ~PocketSphinxRecognizer() override;
    PocketSphinxRecognizer(const PocketSphinxRecognizer&) = delete;
    PocketSphinxRecognizer& operator=(const PocketSphinxRecognizer&) = delete;

    // The decoder is loaded at the first call and kept; calls take turns.
    Result<std::string> transcribe(const std::filesystem::path& wav,
                                   std::span<const std::string> phrases) override;

    // The same over 16 kHz mono samples, with what each pass heard. With `both_passes` the
    // general pass runs whatever the grammar found (the transcript is still chosen as usual), so
    // a measurement sees both.
    Result<Recognition> recognize(std::span<const std::int16_t> samples,
                                  std::span<const std::string> phrases, bool both_passes = false);

private:
    struct Decoder;

    PocketSphinxModel model_;
    double threshold_;
    std::mutex mutex_;
    std::unique_ptr<Decoder> decoder_;
};

// The recognizer over the installed model; null when the model is not installed.
std::shared_ptr<SpeechRecognizer> make_local_recognizer();

}  // namespace vh::platform
