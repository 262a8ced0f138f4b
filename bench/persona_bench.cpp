// The persona's work on one exchange: styling one reply (the emotion of a 200-byte command with
// ten history rows, the style, the adapted phrasing and the pause marks of a 1 KiB reply), and
// measuring a 10 s, 16 kHz recording held in memory.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "database/records.hpp"
#include "voice/emotion_engine.hpp"
#include "voice/speech_style_engine.hpp"
#include "voice/voice_manager.hpp"
#include "voice/wav_file.hpp"

namespace {

// The piece repeated until the text has exactly `size` bytes.
std::string repeated(const std::string& piece, std::size_t size) {
    std::string text;
    while (text.size() < size) text += piece;
    text.resize(size);
    return text;
}

std::vector<vh::database::ConversationEntry> ten_rows() {
    std::vector<vh::database::ConversationEntry> rows;
    for (int i = 0; i < 5; ++i) {
        rows.push_back({i * 2, "2026-12-17 10:00:00", "User", "open the build log number " +
                                                                  std::to_string(i)});
        rows.push_back({i * 2 + 1, "2026-12-17 10:00:01", "Vorn", "Opened the build log."});
    }
    return rows;
}

void bm_style_reply(benchmark::State& state) {
    const std::string command = repeated(
        "I feel sad, please open the project notes and then run the tests once more; ", 200);
    const auto history = ten_rows();
    const std::string reply = repeated(
        "The build finished, the tests ran - all of them passed; nothing is left to do. ", 1024);
    for (auto _ : state) {
        const vh::voice::EmotionResult emotion = vh::voice::detect_emotion(command, history);
        const vh::voice::SpeechStyle style =
            vh::voice::determine_style(emotion.emotion, vh::voice::PersonalityMode::Companion);
        std::string styled = vh::voice::format_text_style(
            vh::voice::get_adapted_phrasing(reply, emotion.emotion,
                                            vh::voice::PersonalityMode::Companion),
            style);
        benchmark::DoNotOptimize(styled.data());
    }
}

void bm_voice_characteristics(benchmark::State& state) {
    constexpr int kRate = 16000;
    vh::voice::WavSamples wav{kRate, 1, std::vector<std::int16_t>(10 * kRate)};
    for (std::size_t n = 0; n < wav.samples.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        wav.samples[n] = static_cast<std::int16_t>(
            12000.0 * std::sin(2.0 * std::numbers::pi * 180.0 * t) +
            3000.0 * std::sin(2.0 * std::numbers::pi * 530.0 * t));
    }
    for (auto _ : state) {
        const auto measured =
            vh::voice::extract_voice_characteristics(wav, "open the project notes please");
        benchmark::DoNotOptimize(measured.pitch);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        auto* style = benchmark::RegisterBenchmark("style_reply", bm_style_reply);
        style->Unit(benchmark::kMicrosecond);
        auto* voice = benchmark::RegisterBenchmark("voice_characteristics_10s",
                                                   bm_voice_characteristics);
        voice->Unit(benchmark::kMillisecond);
        if (!vh::bench::small_only()) {
            for (auto* bench : {style, voice}) {
                bench->Repetitions(9)->ReportAggregatesOnly(true);
            }
        }
    });
}
