#pragma once
// One queued sentence turned into sound: styled for the personality and emotion, synthesized
// by Piper when its program and voice files are present (else by the system voice), played on
// the process's sound channel and waited for, ending early when the speech output is stopped.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "core/result.hpp"
#include "platform/clock.hpp"
#include "platform/process_runner.hpp"
#include "platform/sound.hpp"
#include "platform/speech.hpp"
#include "voice/tts.hpp"

namespace vh::voice {

// Numbers the synthesized files, one per sentence, for the life of the process.
inline std::atomic<std::uint64_t> TTS_COUNTER{0};

struct SentencePlayerServices {
    std::shared_ptr<platform::ProcessRunner> process_runner;
    std::shared_ptr<platform::FallbackSpeech> speech;
    std::shared_ptr<platform::SoundOut> sound_out;
    std::shared_ptr<platform::Clock> clock;
    // Finds a file of the data-folder layout ("bin/piper/piper", "vorn_halvex_os.db").
    std::function<std::filesystem::path(std::string_view)> resolve;
    // The private folder that holds each synthesized file between synthesis and playback.
    std::filesystem::path temp_folder;
};

// The file Piper writes a sentence to: "vorn_piper_tts_<n>.wav" in the folder.
std::filesystem::path synthesis_file(const std::filesystem::path& folder, std::uint64_t number);

// Synthesizes and plays one sentence, and returns when it has ended or stop() cut it (both are
// success). The synthesized file is gone again on every way out. Runs on the speech worker.
Result<void> process_and_play_sentence(const SentencePlayerServices& services,
                                       const tts::SentenceJob& job);

}  // namespace vh::voice
