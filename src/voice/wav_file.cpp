#include "voice/wav_file.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vh::voice {
namespace {

struct CloseSoundFile {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, CloseSoundFile>;

bool is_wav_pcm16(const SF_INFO& info) {
    const int container = info.format & SF_FORMAT_TYPEMASK;
    return (container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX) &&
           (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 && info.channels > 0;
}

// Reads whole frames until the file gives no more; what was read before a failure is kept.
std::optional<WavSamples> read_samples(SNDFILE* file, const SF_INFO& info) {
    if (file == nullptr || !is_wav_pcm16(info)) return std::nullopt;
    WavSamples wav{info.samplerate, info.channels, {}};
    constexpr sf_count_t kFramesPerRead = 4096;
    std::vector<short> buffer(static_cast<std::size_t>(kFramesPerRead * info.channels));
    // Counted in frames: a data chunk cut off inside its last frame would otherwise leave part
    // of a frame, and every later channel would take its neighbour's samples.
    for (;;) {
        const sf_count_t frames = sf_readf_short(file, buffer.data(), kFramesPerRead);
        if (frames <= 0) break;
        wav.samples.insert(wav.samples.end(), buffer.begin(),
                           buffer.begin() + frames * info.channels);
    }
    if (wav.samples.empty()) return std::nullopt;
    return wav;
}

// libsndfile's virtual I/O over a byte span: read-only, seeks clamped to the span.
struct MemoryFile {
    std::span<const std::byte> bytes;
    sf_count_t position = 0;

    sf_count_t size() const { return static_cast<sf_count_t>(bytes.size()); }
};

MemoryFile& memory(void* user) { return *static_cast<MemoryFile*>(user); }

sf_count_t memory_length(void* user) { return memory(user).size(); }

sf_count_t memory_seek(sf_count_t offset, int whence, void* user) {
    MemoryFile& file = memory(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR) base = file.position;
    if (whence == SEEK_END) base = file.size();
    file.position = std::clamp<sf_count_t>(base + offset, 0, file.size());
    return file.position;
}

sf_count_t memory_read(void* destination, sf_count_t count, void* user) {
    MemoryFile& file = memory(user);
    const sf_count_t available = file.size() - file.position;
    const sf_count_t taken = std::clamp<sf_count_t>(count, 0, available);
    if (taken > 0) {
        std::memcpy(destination, file.bytes.data() + file.position,
                    static_cast<std::size_t>(taken));
    }
    file.position += taken;
    return taken;
}

sf_count_t memory_write(const void* /*source*/, sf_count_t /*count*/, void* /*user*/) {
    return 0;
}

sf_count_t memory_tell(void* user) { return memory(user).position; }

}  // namespace

std::optional<WavSamples> read_wav_pcm16(const std::filesystem::path& path) {
    SF_INFO info{};
    const SoundFile file(sf_open(path.c_str(), SFM_READ, &info));
    return read_samples(file.get(), info);
}

std::optional<WavSamples> read_wav_pcm16(std::span<const std::byte> bytes) {
    SF_VIRTUAL_IO io{&memory_length, &memory_seek, &memory_read, &memory_write, &memory_tell};
    MemoryFile source{bytes};
    SF_INFO info{};
    const SoundFile file(sf_open_virtual(&io, SFM_READ, &info, &source));
    return read_samples(file.get(), info);
}

std::uint64_t get_wav_duration_ms_bytes(std::span<const std::uint8_t> bytes) {
    SF_VIRTUAL_IO io{&memory_length, &memory_seek, &memory_read, &memory_write, &memory_tell};
    MemoryFile source{std::as_bytes(bytes)};
    SF_INFO info{};
    const SoundFile file(sf_open_virtual(&io, SFM_READ, &info, &source));
    const int container = info.format & SF_FORMAT_TYPEMASK;
    if (file == nullptr || (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX) ||
        info.channels <= 0 || info.samplerate <= 0 || info.frames <= 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(info.frames) * 1000U /
           static_cast<std::uint64_t>(info.samplerate);
}

}  // namespace vh::voice
