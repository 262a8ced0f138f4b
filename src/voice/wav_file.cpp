#include "voice/wav_file.hpp"

#include <sndfile.h>

#include "platform/sound_codec.hpp"

namespace vh::voice {
namespace {

using platform::SoundReader;

bool is_wav_pcm16(const SoundReader& reader) {
    return reader.is_wav() && (reader.info().format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 &&
           reader.info().channels > 0;
}

// Reads whole frames until the file gives no more; what was read before a failure is kept.
std::optional<WavSamples> read_samples(const SoundReader& reader) {
    if (!is_wav_pcm16(reader)) return std::nullopt;
    const SF_INFO& info = reader.info();
    WavSamples wav{info.samplerate, info.channels, {}};
    constexpr sf_count_t kFramesPerRead = 4096;
    std::vector<short> buffer(static_cast<std::size_t>(kFramesPerRead * info.channels));
    // Counted in frames: a data chunk cut off inside its last frame would otherwise leave part
    // of a frame, and every later channel would take its neighbour's samples.
    for (;;) {
        const sf_count_t frames = sf_readf_short(reader.get(), buffer.data(), kFramesPerRead);
        if (frames <= 0) break;
        wav.samples.insert(wav.samples.end(), buffer.begin(),
                           buffer.begin() + frames * info.channels);
    }
    if (wav.samples.empty()) return std::nullopt;
    return wav;
}

}  // namespace

std::optional<WavSamples> read_wav_pcm16(const std::filesystem::path& path) {
    return read_samples(SoundReader::open_path(path));
}

std::optional<WavSamples> read_wav_pcm16(std::span<const std::byte> bytes) {
    return read_samples(SoundReader::open_bytes(bytes));
}

std::uint64_t get_wav_duration_ms_bytes(std::span<const std::uint8_t> bytes) {
    const SoundReader reader = SoundReader::open_bytes(std::as_bytes(bytes));
    const SF_INFO& info = reader.info();
    if (!reader.is_wav() || info.channels <= 0 || info.samplerate <= 0 || info.frames <= 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(info.frames) * 1000U /
           static_cast<std::uint64_t>(info.samplerate);
}

}  // namespace vh::voice
