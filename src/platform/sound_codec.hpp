#pragma once
// Sound files through libsndfile, in memory as well as on disk: open one for reading, decode it
// to float frames for playback, and write 16-bit PCM samples as a WAV file.

#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace vh::platform {

namespace detail {
struct SoundMemory;
}

// An open libsndfile reader over a file or over bytes in memory (which must outlive it). A
// WAVE file's chunks other than its format and samples are hidden from libsndfile (see
// riff_chunks.hpp); the bytes are copied only when there is such a chunk to hide. A file is read
// whole first.
class SoundReader {
public:
    static SoundReader open_bytes(std::span<const std::byte> bytes);
    static SoundReader open_path(const std::filesystem::path& path);

    SoundReader(SoundReader&&) noexcept;
    SoundReader& operator=(SoundReader&&) noexcept;
    ~SoundReader();

    // Null when the bytes or the file could not be opened; error() then says why.
    SNDFILE* get() const { return file_; }
    const SF_INFO& info() const { return info_; }
    const std::string& error() const { return error_; }
    // Whether the container is RIFF WAVE (plain or extensible).
    bool is_wav() const;

private:
    SoundReader();
    static SoundReader open_memory(std::unique_ptr<detail::SoundMemory> memory);
    void open_failed();

    std::unique_ptr<detail::SoundMemory> memory_;
    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    std::string error_;
};

// A sound as float samples in [-1, 1], channels interleaved.
struct DecodedSound {
    int sample_rate = 0;
    int channels = 0;
    std::vector<float> samples;
};

// The sound held in the bytes, or libsndfile's reason why they are no sound it can read.
Result<DecodedSound> decode_sound(std::span<const std::uint8_t> bytes);

// The same for a file.
Result<DecodedSound> decode_sound_file(const std::filesystem::path& path);

// A RIFF WAVE file of 16-bit PCM holding the samples (channels interleaved).
std::vector<std::uint8_t> encode_wav_pcm16(std::span<const std::int16_t> samples,
                                           int sample_rate, int channels);

}  // namespace vh::platform
