// The speech output over the real sentence player and the espeak-ng system voice, with a file
// store for the settings and a sound channel that notes when each sound starts; the playback
// wait ends at once (a clock that does not wait), so the figures are the program's own cost:
// - first audio: speak() of a one-sentence reply until its play_wav;
// - sentence gap: the end of one sentence's wait until the next sentence's play_wav;
// - stop: tts::stop() during a sentence until the channel is purged (the sentence's playback
//   wait is held until the stop);
// - Piper path: speak() until play_wav with the Piper stand-in copying a fixed WAV.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "database/db.hpp"
#include "paths.hpp"
#include "platform/files.hpp"
#include "platform/linux/espeak_speech.hpp"
#include "platform/linux/process_runner.hpp"
#include "platform/sound_codec.hpp"
#include "speech_timing.hpp"
#include "voice/sentence_player.hpp"
#include "voice/speech_settings.hpp"
#include "voice/tts.hpp"
#include "voice/voice_preferences.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using vh::voice::tts::SentenceJob;
using vh::bench::InstantClock;
using vh::bench::MarkingSoundOut;

// A data folder with a store holding the voice preferences, optionally the Piper stand-in and
// a voice, and the speech output installed over it.
struct Rig {
    explicit Rig(bool with_piper) {
        data = vh::platform::make_private_temp_dir("speech_bench_").value().keep();
        folder = vh::platform::make_private_temp_dir("speech_bench_tmp_").value().keep();
        {
            auto db = vh::database::Database::open((data / vh::paths::kDatabaseFile).string());
            (void)vh::voice::VoicePreferences{}.save_to_db(db.value());
        }
        if (with_piper) {
            std::filesystem::create_directories(data / "bin" / "piper");
            std::filesystem::create_symlink(VH_PIPER_STANDIN, data / vh::paths::kPiper);
            std::filesystem::create_directories(data / vh::paths::kPiperModels);
            std::ofstream(data / vh::paths::kPiperVoice) << "model";
            std::ofstream(data / vh::paths::kPiperVoiceConfig) << "{}";
            const std::vector<std::int16_t> second(22050, 1000);
            const auto wav = vh::platform::encode_wav_pcm16(second, 22050, 1);
            std::ofstream(data / "standin.wav", std::ios::binary)
                .write(reinterpret_cast<const char*>(wav.data()),
                       static_cast<std::streamsize>(wav.size()));
            ::setenv("PIPER_STANDIN_WAV", (data / "standin.wav").c_str(), 1);
        }
        vh::voice::SentencePlayerServices player{
            std::make_shared<vh::platform::LinuxProcessRunner>(),
            std::make_shared<vh::platform::EspeakSpeech>(), sound, clock,
            [root = data](std::string_view relative) { return root / relative; }, folder};
        vh::voice::tts::SpeechOutputServices services;
        services.sound_out = sound;
        services.read_settings = [db = data / vh::paths::kDatabaseFile] {
            return vh::voice::read_speech_settings(db);
        };
        services.play_sentence = [player](const SentenceJob& job) {
            return vh::voice::process_and_play_sentence(player, job);
        };
        vh::voice::tts::install(std::move(services));
    }
    ~Rig() {
        vh::voice::tts::stop();
        wait_silent();
        vh::voice::tts::install({});
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
        std::filesystem::remove_all(folder, ec);
    }
    static void wait_silent() {
        (void)vh::voice::tts::wait_until_silent(Clock::now() + std::chrono::seconds(30));
    }
    void clear() {
        sound->clear();
        clock->clear();
    }

    std::filesystem::path data;
    std::filesystem::path folder;
    std::shared_ptr<MarkingSoundOut> sound = std::make_shared<MarkingSoundOut>();
    std::shared_ptr<InstantClock> clock = std::make_shared<InstantClock>();
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void speak_until_first_play(benchmark::State& state, bool with_piper) {
    Rig rig(with_piper);
    for (auto _ : state) {
        rig.clear();
        const auto start = Clock::now();
        (void)vh::voice::tts::speak("The build finished without errors.");
        const auto played = rig.sound->wait_play(0);
        state.SetIterationTime(seconds(played - start));
        Rig::wait_silent();
    }
}

void bm_first_audio(benchmark::State& state) { speak_until_first_play(state, false); }

void bm_piper_path(benchmark::State& state) { speak_until_first_play(state, true); }

void bm_sentence_gap(benchmark::State& state) {
    Rig rig(false);
    for (auto _ : state) {
        rig.clear();
        (void)vh::voice::tts::speak(
            "The build finished. Two tests failed in the parser. Shall I open the log?");
        const auto second = rig.sound->wait_play(1);
        (void)rig.sound->wait_play(2);
        Rig::wait_silent();
        state.SetIterationTime(seconds(second - rig.clock->wait_ends().at(0)));
    }
}

// Each iteration is one stop of a held sentence; the count is fixed (kStops), since an
// iteration lasts a whole synthesis while its measured time is only the stop.
void bm_stop_purge(benchmark::State& state) {
    Rig rig(false);
    rig.clock->hold = true;
    for (auto _ : state) {
        rig.clear();
        (void)vh::voice::tts::speak("This sentence plays until it is stopped.");
        (void)rig.sound->wait_play(0);
        const auto start = Clock::now();
        vh::voice::tts::stop();
        const auto purged = rig.sound->stops().at(0);
        state.SetIterationTime(seconds(purged - start));
        Rig::wait_silent();
    }
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        for (auto* bench : {benchmark::RegisterBenchmark("speech_first_audio", bm_first_audio),
                            benchmark::RegisterBenchmark("speech_sentence_gap", bm_sentence_gap),
                            benchmark::RegisterBenchmark("speech_piper_path", bm_piper_path)}) {
            bench->UseManualTime();
            vh::bench::report_median(bench);
        }
        auto* stops = benchmark::RegisterBenchmark("speech_stop_purge", bm_stop_purge);
        stops->UseManualTime()->Iterations(vh::bench::small_only() ? 3 : 40);
        vh::bench::report_median(stops);
    });
}
