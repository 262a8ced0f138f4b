#include "voice/wav_file.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/files.hpp"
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

std::vector<float> resample_mono(std::span<const float> samples, int channels, int from_rate,
                                 int to_rate) {
    if (channels == 1 && from_rate == to_rate) return {samples.begin(), samples.end()};
    std::vector<float> mono;
    if (channels < 2) {
        mono.assign(samples.begin(), samples.end());
    } else {
        const auto width = static_cast<std::size_t>(channels);
        mono.reserve(samples.size() / width);
        for (std::size_t frame = 0; frame + width <= samples.size(); frame += width) {
            float sum = 0.0F;
            for (std::size_t c = 0; c < width; ++c) sum += samples[frame + c];
            mono.push_back(sum / static_cast<float>(channels));
        }
    }
    if (from_rate == to_rate || from_rate <= 0 || to_rate <= 0) return mono;
    const double ratio = static_cast<double>(from_rate) / static_cast<double>(to_rate);
    const auto length = static_cast<std::size_t>(std::round(static_cast<double>(mono.size()) / ratio));
    std::vector<float> out;
    out.reserve(length);
    for (std::size_t j = 0; j < length; ++j) {
        const double position = static_cast<double>(j) * ratio;
        const auto i = static_cast<std::size_t>(std::floor(position));
        if (i + 1 < mono.size()) {
            const auto t = static_cast<float>(position - static_cast<double>(i));
            out.push_back(mono[i] * (1.0F - t) + mono[i + 1] * t);
        } else if (i < mono.size()) {
            out.push_back(mono[i]);
        }
    }
    return out;
}

std::vector<std::int16_t> to_pcm16(std::span<const float> samples) {
    std::vector<std::int16_t> out;
    out.reserve(samples.size());
    for (const float sample : samples) {
        if (std::isnan(sample)) {
            out.push_back(0);
            continue;
        }
        const float scaled = std::clamp(sample * 32767.0F, -32768.0F, 32767.0F);
        out.push_back(static_cast<std::int16_t>(std::trunc(scaled)));
    }
    return out;
}

Result<void> save_wav_file(const std::filesystem::path& path, std::span<const float> samples) {
    const std::vector<std::int16_t> pcm = to_pcm16(samples);
    const std::vector<std::uint8_t> bytes = platform::encode_wav_pcm16(pcm, kRecordingRate, 1);
    if (bytes.empty()) return err("the recording could not be encoded as WAV");
    return platform::write_file_replacing(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace vh::voice
