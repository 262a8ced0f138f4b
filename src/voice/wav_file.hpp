#pragma once
// WAV files of the voice pipeline: recordings read with libsndfile, and microphone samples
// brought to the recording format (16 kHz mono 16-bit PCM) and written.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "core/result.hpp"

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

// The rate every recorded command is written at.
inline constexpr int kRecordingRate = 16000;

// Interleaved samples as mono at `to_rate`: each whole frame becomes the mean of its channels
// (a trailing part of a frame is dropped; fewer than two channels are taken as they are), then
// the mono samples are resampled by linear interpolation between neighbours. The output holds
// round(mono length / (from_rate / to_rate)) samples, fewer when the last positions fall past the
// input. One channel at the same rate comes back unchanged.
std::vector<float> resample_mono(std::span<const float> samples, int channels, int from_rate,
                                 int to_rate);

// Float samples as 16-bit PCM: trunc(clamp(s * 32767, -32768, 32767)); NaN becomes 0.
std::vector<std::int16_t> to_pcm16(std::span<const float> samples);

// Writes 16 kHz mono samples as a 16-bit PCM WAV file. The file is replaced whole: the bytes go
// to a new file beside it, which is then renamed over it, so no reader ever sees half a file.
// The folder must exist. The error is the system's text.
Result<void> save_wav_file(const std::filesystem::path& path, std::span<const float> samples);

}  // namespace vh::voice
