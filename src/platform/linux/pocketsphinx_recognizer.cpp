#include "platform/linux/pocketsphinx_recognizer.hpp"

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/fsg_model.h>
#include <sphinxbase/jsgf.h>

#include <utility>

#include "paths.hpp"
#include "platform/linux/command_grammar.hpp"
#include "platform/linux/shared_library.hpp"
#include "platform/linux/timed_words.hpp"
#include "platform/sound_codec.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::platform {
namespace {

constexpr const char* kGrammarSearch = "commands";
constexpr const char* kGeneralSearch = "general";
constexpr int kSampleRate = 16000;

using Clock = std::chrono::steady_clock;

std::string sample_kind(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: return "8-bit";
        case SF_FORMAT_PCM_16: return "16-bit";
        case SF_FORMAT_PCM_24: return "24-bit";
        case SF_FORMAT_PCM_32: return "32-bit";
        case SF_FORMAT_FLOAT: return "32-bit float";
        case SF_FORMAT_DOUBLE: return "64-bit float";
        default: return "compressed";
    }
}

// One pass over the samples with the named search: its hypothesis (none when empty), its path
// score per frame, and its words with their frames.
struct Pass {
    std::optional<std::string> text;
    double fit = 0.0;
    std::vector<TimedWord> words;
    std::chrono::duration<double, std::milli> time{};
};

// The library's functions. PocketSphinx is opened on first use, not linked: with SphinxBase it
// brings LAPACK, BLAS and the Fortran run time, which every start would otherwise map.
struct PocketSphinx {
    decltype(&cmd_ln_init) config_init = nullptr;
    decltype(&cmd_ln_free_r) config_free = nullptr;
    decltype(&ps_args) args = nullptr;
    decltype(&ps_init) init = nullptr;
    decltype(&ps_free) free = nullptr;
    decltype(&ps_set_lm_file) set_lm_file = nullptr;
    decltype(&ps_get_config) get_config = nullptr;
    decltype(&ps_get_logmath) get_logmath = nullptr;
    decltype(&cmd_ln_float_r) config_float = nullptr;
    decltype(&jsgf_parse_string) jsgf_parse = nullptr;
    decltype(&jsgf_get_public_rule) jsgf_public_rule = nullptr;
    decltype(&jsgf_build_fsg) jsgf_to_fsg = nullptr;
    decltype(&jsgf_grammar_free) jsgf_free = nullptr;
    decltype(&ps_set_fsg) set_fsg = nullptr;
    decltype(&fsg_model_free) fsg_free = nullptr;
    decltype(&ps_lookup_word) lookup_word = nullptr;
    decltype(&ckd_free) free_phones = nullptr;
    decltype(&ps_set_search) set_search = nullptr;
    decltype(&ps_start_utt) start_utt = nullptr;
    decltype(&ps_process_raw) process_raw = nullptr;
    decltype(&ps_end_utt) end_utt = nullptr;
    decltype(&ps_get_hyp) get_hyp = nullptr;
    decltype(&ps_get_n_frames) get_n_frames = nullptr;
    decltype(&ps_seg_iter) seg_iter = nullptr;
    decltype(&ps_seg_next) seg_next = nullptr;
    decltype(&ps_seg_word) seg_word = nullptr;
    decltype(&ps_seg_frames) seg_frames = nullptr;
};

Result<PocketSphinx> open_library() {
    auto library = SharedLibrary::open("libpocketsphinx.so.3");
    if (!library) return err("the speech recognizer cannot be loaded: " + library.error());
    PocketSphinx api;
    // SphinxBase's functions are found through PocketSphinx, which links it.
    const Result<void> bound =
        SharedLibrary::all_bound({library->bind("cmd_ln_init", api.config_init),
                                  library->bind("cmd_ln_free_r", api.config_free),
                                  library->bind("ps_args", api.args),
                                  library->bind("ps_init", api.init),
                                  library->bind("ps_free", api.free),
                                  library->bind("ps_set_lm_file", api.set_lm_file),
                                  library->bind("ps_get_config", api.get_config),
                                  library->bind("ps_get_logmath", api.get_logmath),
                                  library->bind("cmd_ln_float_r", api.config_float),
                                  library->bind("jsgf_parse_string", api.jsgf_parse),
                                  library->bind("jsgf_get_public_rule", api.jsgf_public_rule),
                                  library->bind("jsgf_build_fsg", api.jsgf_to_fsg),
                                  library->bind("jsgf_grammar_free", api.jsgf_free),
                                  library->bind("ps_set_fsg", api.set_fsg),
                                  library->bind("fsg_model_free", api.fsg_free),
                                  library->bind("ps_lookup_word", api.lookup_word),
                                  library->bind("ckd_free", api.free_phones),
                                  library->bind("ps_set_search", api.set_search),
                                  library->bind("ps_start_utt", api.start_utt),
                                  library->bind("ps_process_raw", api.process_raw),
                                  library->bind("ps_end_utt", api.end_utt),
                                  library->bind("ps_get_hyp", api.get_hyp),
                                  library->bind("ps_get_n_frames", api.get_n_frames),
                                  library->bind("ps_seg_iter", api.seg_iter),
                                  library->bind("ps_seg_next", api.seg_next),
                                  library->bind("ps_seg_word", api.seg_word),
                                  library->bind("ps_seg_frames", api.seg_frames)});
    if (!bound) return err("the speech recognizer cannot be loaded: " + bound.error());
    return api;
}

// Opened once per process; the outcome is kept, so a machine without the library does not try
// again at each recognition.
const Result<PocketSphinx>& library() {
    static const Result<PocketSphinx> once = open_library();
    return once;
}

// Fillers ("<sil>", "[NOISE]", "(NULL)") are not words of the hypothesis.
bool is_filler(std::string_view word) {
    return word.empty() || word.front() == '<' || word.front() == '[' || word.front() == '(';
}

}  // namespace

struct PocketSphinxRecognizer::Decoder {
    explicit Decoder(const PocketSphinx& library) : api(library) {}
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    const PocketSphinx& api;
    ps_decoder_t* ps = nullptr;
    // The phrase list the grammar was built from, and whether a grammar is loaded.
    std::vector<std::string> phrases;
    bool phrases_applied = false;
    bool has_grammar = false;
    GrammarPhrases grammar;

    ~Decoder() {
        if (ps != nullptr) api.free(ps);
    }

    bool knows(std::string_view word) const {
        char* phones = api.lookup_word(ps, std::string(word).c_str());
        if (phones == nullptr) return false;
        api.free_phones(phones);
        return true;
    }

    // Builds the grammar again only when the list differs from the last one.
    void apply_phrases(std::span<const std::string> wanted) {
        if (phrases_applied && std::equal(phrases.begin(), phrases.end(), wanted.begin(),
                                          wanted.end())) {
            return;
        }
        phrases.assign(wanted.begin(), wanted.end());
        phrases_applied = true;
        grammar = grammar_phrases(wanted, [this](std::string_view word) { return knows(word); });
        const std::string jsgf = jsgf_grammar(grammar);
        has_grammar = !jsgf.empty() && set_grammar(jsgf);
    }

    // Loads a JSGF grammar as the grammar search. The library's ps_set_jsgf_string takes the
    // same steps but never frees the grammar it parsed, which leaked it with every phrase list.
    bool set_grammar(const std::string& jsgf_text) {
        jsgf_t* jsgf = api.jsgf_parse(jsgf_text.c_str(), nullptr);
        if (jsgf == nullptr) return false;
        bool loaded = false;
        if (jsgf_rule_t* rule = api.jsgf_public_rule(jsgf)) {
            const auto weight = static_cast<float>(api.config_float(api.get_config(ps), "-lw"));
            if (fsg_model_t* fsg = api.jsgf_to_fsg(jsgf, rule, api.get_logmath(ps), weight)) {
                loaded = api.set_fsg(ps, kGrammarSearch, fsg) == 0;
                api.fsg_free(fsg);  // the decoder keeps its own reference
            }
        }
        api.jsgf_free(jsgf);
        return loaded;
    }

    Pass decode(const char* search, std::span<const std::int16_t> samples) {
        Pass pass;
        const auto start = Clock::now();
        if (api.set_search(ps, search) == 0 && api.start_utt(ps) == 0) {
            (void)api.process_raw(ps, samples.data(), samples.size(), FALSE, TRUE);
            (void)api.end_utt(ps);
            int32 score = 0;
            const char* hyp = api.get_hyp(ps, &score);
            if (hyp != nullptr && *hyp != '\0') pass.text = std::string(hyp);
            const int frames = api.get_n_frames(ps);
            pass.fit = frames > 0 ? static_cast<double>(score) / frames : 0.0;
            for (ps_seg_t* seg = api.seg_iter(ps); seg != nullptr; seg = api.seg_next(seg)) {
                const char* word = api.seg_word(seg);
                if (is_filler(word)) continue;
                int first = 0;
                int last = 0;
                api.seg_frames(seg, &first, &last);
                pass.words.push_back({word, first, last});
            }
        }
        pass.time = Clock::now() - start;
        return pass;
    }
};

std::optional<PocketSphinxModel> installed_pocketsphinx_model(
    const std::filesystem::path& folder) {
    PocketSphinxModel model{folder / "en-us", folder / "cmudict-en-us.dict",
                            folder / "en-us.lm.bin"};
    if (!paths::entry_exists(model.acoustic / "mdef") || !paths::entry_exists(model.dictionary) ||
        !paths::entry_exists(model.language_model)) {
        return std::nullopt;
    }
    return model;
}

Result<std::vector<std::int16_t>> read_recognizer_wav(const std::filesystem::path& wav) {
    const std::string prefix = "Cannot transcribe " + text::utf8_lossy(wav.native()) + ": ";
    const SoundReader reader = SoundReader::open_path(wav);
    if (reader.get() == nullptr) return err(prefix + reader.error());
    const SF_INFO& info = reader.info();
    const bool pcm16 = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
    if (!reader.is_wav() || info.samplerate != kSampleRate || info.channels != 1 || !pcm16) {
        std::string found = "it is " + std::to_string(info.samplerate) + " Hz with " +
                            std::to_string(info.channels) +
                            (info.channels == 1 ? " channel" : " channels");
        if (!pcm16) found += " of " + sample_kind(info.format) + " samples";
        if (!reader.is_wav()) found += " (not a WAV file)";
        return err(prefix + found + "; 16000 Hz mono 16-bit is needed");
    }
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames));
    const sf_count_t read = sf_readf_short(reader.get(), samples.data(), info.frames);
    samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(read, 0)));
    return samples;
}

std::string choose_transcript(const Recognition& heard, double grammar_fit_threshold,
                              double general_margin) {
    if (heard.grammar_text) {
        if (heard.grammar_fit >= grammar_fit_threshold) return *heard.grammar_text;
        if (heard.general_text && heard.grammar_fit - heard.general_fit >= general_margin) {
            return *heard.grammar_text;
        }
    }
    return heard.general_text.value_or("");
}

std::shared_ptr<SpeechRecognizer> make_local_recognizer() {
    auto model = installed_pocketsphinx_model();
    if (!model) return nullptr;
    return std::make_shared<PocketSphinxRecognizer>(std::move(*model));
}

PocketSphinxRecognizer::PocketSphinxRecognizer(PocketSphinxModel model,
                                               double grammar_fit_threshold)
    : model_(std::move(model)), threshold_(grammar_fit_threshold) {}

PocketSphinxRecognizer::~PocketSphinxRecognizer() = default;

Result<std::string> PocketSphinxRecognizer::transcribe(const std::filesystem::path& wav,
                                                       std::span<const std::string> phrases) {
    auto samples = read_recognizer_wav(wav);
    if (!samples) return err(samples.error());
    auto heard = recognize(*samples, phrases);
    if (!heard) return err(heard.error());
    return std::move(heard->text);
}

Result<Recognition> PocketSphinxRecognizer::recognize(std::span<const std::int16_t> samples,
                                                      std::span<const std::string> phrases,
                                                      bool both_passes) {
    std::lock_guard lock(mutex_);
    if (!decoder_) {
        const Result<PocketSphinx>& api = library();
        if (!api) return err(api.error());
        // No phone lookahead in the general model's search (its default is 5 frames): slower,
        // but it hears better (bench/speech_recognition_bench.cpp: the
        // questions' word error rate 0.389 → 0.357 for that pass alone). The grammar's search
        // never uses it.
        cmd_ln_t* config = api->config_init(
            nullptr, api->args(), TRUE, "-hmm", model_.acoustic.c_str(), "-dict",
            model_.dictionary.c_str(), "-logfn", "/dev/null", "-pl_window", "0", nullptr);
        if (config == nullptr) return err(std::string("the speech recognizer's settings were refused"));
        auto decoder = std::make_unique<Decoder>(*api);
        decoder->ps = api->init(config);
        api->config_free(config);
        if (decoder->ps == nullptr) {
            return err("the speech recognizer's model could not be loaded from " +
                       model_.acoustic.parent_path().string());
        }
        // No search is given at the start: the general model and the grammar are added by name.
        if (api->set_lm_file(decoder->ps, kGeneralSearch, model_.language_model.c_str()) != 0) {
            return err("the speech recognizer's language model could not be loaded from " +
                       model_.language_model.string());
        }
        decoder_ = std::move(decoder);
    }
    decoder_->apply_phrases(phrases);

    Recognition heard;
    // After a command's opening ("remember that ..."), the opening as the grammar heard it and
    // the frame where the user's own words begin.
    std::optional<std::string> opening_words;
    int free_from = 0;
    if (decoder_->has_grammar) {
        const Pass grammar = decoder_->decode(kGrammarSearch, samples);
        heard.grammar_text = grammar.text;
        heard.grammar_fit = grammar.fit;
        heard.grammar_time = grammar.time;
        auto opening =
            grammar.text ? matched_opening(decoder_->grammar, *grammar.text) : std::nullopt;
        if (opening && opening->length <= grammar.words.size()) {
            free_from = grammar.words[opening->length - 1].last + 1;
            opening_words = std::move(opening->words);
        }
    }
    const bool fits = heard.grammar_text && heard.grammar_fit >= threshold_;
    if (!fits || opening_words || both_passes) {
        const Pass general = decoder_->decode(kGeneralSearch, samples);
        heard.general_text = general.text.value_or("");
        heard.general_fit = general.fit;
        heard.general_time = general.time;
        if (opening_words) {
            // The free words as the general model heard them within the whole utterance, its
            // n-gram model knowing the words before them.
            const std::string rest = words_after(general.words, free_from);
            heard.grammar_text = rest.empty() ? *opening_words : *opening_words + " " + rest;
            heard.free_words = true;
        }
    }
    heard.text = choose_transcript(heard, threshold_, kDefaultGeneralMargin);
    return heard;
}

}  // namespace vh::platform
