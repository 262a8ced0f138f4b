// Accuracy and decode time of the local speech recognizer (PocketSphinx with the command grammar
// and the general English model). The corpus is made at run time with espeak-ng and sox: 15
// assistant commands (a chain, a memory store and a web search among them) and 10 free questions
// ("what time is it" among them: no command answers it, so the language model does), each in two
// voices at two speeds over the fixed-seed noise floor (100 clips). Reported: commands heard
// exactly (target: all but at most one), the questions' word error rate, the same for the
// grammar pass alone, the general pass alone and a sweep of the choice rule's two figures, and
// the decode time of each pass (median, ms).
// With VH_BENCH_SMALL set: one voice, one speed, three commands and two questions.
// With VH_BENCH_SAY="sentence|sentence...": those sentences only, scored as commands, and every
// clip's passes printed (a quick trial of what the recognizer hears).
// Without the model or the speech tools it reports an error and measures nothing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "diag/diag.hpp"
#include "intelligence/command_registry.hpp"
#include "platform/files.hpp"
#include "platform/linux/pocketsphinx_recognizer.hpp"
#include "plugin.hpp"
#include "plugin/built_ins.hpp"
#include "recognizer_phrases.hpp"
#include "support/speech_clip.hpp"
#include "text/unicode.hpp"

namespace {

using vh::platform::PocketSphinxRecognizer;
using vh::platform::Recognition;

const std::vector<std::string> kCommands = {
    "open notepad",       "volume up",        "close chrome",
    "lock screen",        "open file explorer", "mute",
    "skip track",         "pause music",      "speak slower",
    "friendly mode",      "stop everything",  "open notepad and volume up",
    "remember that my car is blue", "open terminal", "search for weather"};

const std::vector<std::string> kQuestions = {
    "what is the weather like today",  "who wrote the declaration of independence",
    "how far is the moon from the earth", "tell me a joke about computers",
    "what is the capital of france",   "how do i make a cup of tea",
    "explain how a rainbow forms",     "what should i cook for dinner tonight",
    "why is the sky blue",             "what time is it"};

// The sentences of VH_BENCH_SAY, split at '|'; empty when it is not set.
std::vector<std::string> said_sentences() {
    std::vector<std::string> said;
    const char* value = std::getenv("VH_BENCH_SAY");
    if (value == nullptr) return said;
    const std::string_view all(value);
    std::size_t from = 0;
    while (from <= all.size()) {
        const std::size_t bar = std::min(all.find('|', from), all.size());
        const std::string sentence = vh::text::trim(all.substr(from, bar - from));
        if (!sentence.empty()) said.push_back(sentence);
        from = bar + 1;
    }
    return said;
}

struct Clip {
    std::string text;
    bool command = false;
    std::vector<std::int16_t> samples;
    Recognition heard;
};

std::size_t word_distance(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                               diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

struct Score {
    int exact = 0;
    int commands = 0;
    double wer = 0.0;
};

// The transcript each clip gets from `pick`, scored.
template <class Pick>
Score score(const std::vector<Clip>& clips, Pick pick) {
    Score result;
    std::size_t errors = 0;
    std::size_t words = 0;
    for (const Clip& clip : clips) {
        const std::string text = pick(clip.heard);
        if (clip.command) {
            ++result.commands;
            result.exact += text == clip.text ? 1 : 0;
        } else {
            const auto reference = vh::text::split_white(clip.text);
            errors += word_distance(reference, vh::text::split_white(text));
            words += reference.size();
        }
    }
    result.wer = words == 0 ? 0.0 : static_cast<double>(errors) / static_cast<double>(words);
    return result;
}


double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void bm_corpus(benchmark::State& state) {
    const auto model = vh::platform::installed_pocketsphinx_model();
    if (!model || !vh::test::speech_tools_available()) {
        state.SkipWithError("no PocketSphinx model, or no espeak-ng and sox");
        return;
    }
    vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
    const std::vector<std::string> phrases = vh::recognizer_phrases::assemble(
        vh::intelligence::CommandRegistry().commands(),
        vh::plugin::commands_of(vh::plugin::built_in_plugins()));

    const bool small = vh::bench::small_only();
    const std::vector<std::string> said = said_sentences();
    const std::vector<std::string> voices = small ? std::vector<std::string>{"en-us"}
                                                  : std::vector<std::string>{"en-us", "en"};
    const std::vector<int> speeds = small ? std::vector<int>{160} : std::vector<int>{140, 175};
    auto dir = vh::platform::make_private_temp_dir("vh-speech-bench-");
    if (!dir) {
        state.SkipWithError(dir.error().c_str());
        return;
    }
    std::vector<Clip> clips;
    for (const std::string& voice : voices) {
        for (const int speed : speeds) {
            const auto add = [&](const std::string& text, bool command) {
                vh::test::SpeechClipOptions options;
                options.voice = voice;
                options.words_per_minute = speed;
                auto clip = vh::test::speech_clip(text, options);
                const auto wav = dir->path() / (std::to_string(clips.size()) + ".wav");
                if (!clip || !vh::test::write_clip(*clip, wav)) return;
                auto samples = vh::platform::read_recognizer_wav(wav);
                if (samples) clips.push_back({text, command, std::move(*samples), {}});
            };
            const std::size_t commands = small ? 3 : kCommands.size();
            const std::size_t questions = small ? 2 : kQuestions.size();
            for (std::size_t i = 0; i < commands && said.empty(); ++i) add(kCommands[i], true);
            for (std::size_t i = 0; i < questions && said.empty(); ++i) add(kQuestions[i], false);
            for (const std::string& sentence : said) add(sentence, true);
        }
    }

    PocketSphinxRecognizer recognizer(*model);
    // The first decode loads the model; it is timed on its own.
    const auto cold_start = std::chrono::steady_clock::now();
    (void)recognizer.recognize(clips.front().samples, phrases);
    const std::chrono::duration<double, std::milli> cold = std::chrono::steady_clock::now() - cold_start;

    for (auto _ : state) {
        for (Clip& clip : clips) {
            auto heard = recognizer.recognize(clip.samples, phrases, true);
            if (heard) clip.heard = std::move(*heard);
        }
    }

    const double threshold = PocketSphinxRecognizer::kDefaultGrammarFit;
    const Score chosen = score(clips, [](const Recognition& r) { return r.text; });
    const Score grammar_only =
        score(clips, [](const Recognition& r) { return r.grammar_text.value_or(""); });
    const Score general_only =
        score(clips, [](const Recognition& r) { return r.general_text.value_or(""); });
    // Each pass's time, and what one utterance costs under the rule: the general pass counts
    // only where the grammar's fit was below the threshold or the grammar heard a command's
    // opening followed by free words.
    std::vector<double> grammar_ms;
    std::vector<double> general_ms;
    std::vector<double> utterance_ms;
    int general_needed = 0;
    for (const Clip& clip : clips) {
        const Recognition& heard = clip.heard;
        grammar_ms.push_back(heard.grammar_time.count());
        general_ms.push_back(heard.general_time.count());
        const bool needs_general =
            !heard.grammar_text || heard.grammar_fit < threshold || heard.free_words;
        general_needed += needs_general ? 1 : 0;
        utterance_ms.push_back(heard.grammar_time.count() +
                               (needs_general ? heard.general_time.count() : 0.0));
    }
    state.counters["commands_exact"] = chosen.exact;
    state.counters["commands"] = chosen.commands;
    state.counters["question_wer"] = chosen.wer;
    state.counters["grammar_only_exact"] = grammar_only.exact;
    state.counters["grammar_only_wer"] = grammar_only.wer;
    state.counters["general_only_exact"] = general_only.exact;
    state.counters["general_only_wer"] = general_only.wer;
    state.counters["grammar_pass_ms"] = median(grammar_ms);
    state.counters["general_pass_ms"] = median(general_ms);
    state.counters["general_pass_runs"] = general_needed;
    state.counters["utterance_ms"] = median(utterance_ms);
    state.counters["cold_first_ms"] = cold.count();

    std::fprintf(stderr, "choice rule sweep: fit threshold, margin: exact/commands question_wer\n");
    for (const double t : {-30.0, -32.0, -35.0, -38.0, -40.0}) {
        for (const double m : {5.0, 9.0, 12.0, 15.0, 20.0, 1000.0}) {
            const Score at = score(
                clips, [&](const Recognition& r) { return vh::platform::choose_transcript(r, t, m); });
            std::fprintf(stderr, "  %6.1f %6.1f  %d/%d  %.3f\n", t, m, at.exact, at.commands, at.wer);
        }
    }
    for (const Clip& clip : clips) {
        const Recognition& heard = clip.heard;
        const bool missed = clip.command && heard.text != clip.text;
        if (!missed && std::getenv("VH_BENCH_EVERY_CLIP") == nullptr && said.empty()) continue;
        std::fprintf(stderr, "%s '%s' -> '%s' (grammar '%s' fit %.1f, general '%s' fit %.1f)\n",
                     missed ? "missed:" : "heard: ", clip.text.c_str(), heard.text.c_str(),
                     heard.grammar_text.value_or("").c_str(), heard.grammar_fit,
                     heard.general_text.value_or("").c_str(), heard.general_fit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        benchmark::RegisterBenchmark("speech_recognition_corpus", bm_corpus)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    });
}
