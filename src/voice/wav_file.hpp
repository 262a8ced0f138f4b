#pragma once
// WAV files of the voice pipeline, read with libsndfile.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace vh::voice {

// The samples of a 16-bit PCM recording, channels interleaved as in the file.
struct WavSamples {
    int sample_rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;

    friend bool operator==(const WavSamples&, const WavSamples&) = default;
};

// The samples of a WAV file (also WAVE_FORMAT_EXTENSIBLE) whose samples are 16-bit integer PCM.
// None when the file cannot be opened as a WAV, holds another sample format (8-bit, 32-bit
// float...) or holds no sample. Other chunks are skipped; a data chunk that declares more than
// the file holds gives what it holds, and a read that stops early keeps what was read.
std::optional<WavSamples> read_wav_pcm16(const std::filesystem::path& path);

// The same for a file already read into memory.
std::optional<WavSamples> read_wav_pcm16(std::span<const std::byte> bytes);

// The playing time of a WAV held in memory, in whole milliseconds: its frames (as many as the
// bytes hold, whatever the header declares) times 1000 over the sample rate. 0 for bytes that
// are not a readable WAV.
std::uint64_t get_wav_duration_ms_bytes(std::span<const std::uint8_t> bytes);

}  // namespace vh::voice
