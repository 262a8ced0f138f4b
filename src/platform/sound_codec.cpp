#include "platform/sound_codec.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/riff_chunks.hpp"
#include "platform/whole_file.hpp"

namespace vh::platform {

// libsndfile's virtual I/O over bytes: read from a span, or written to a growing buffer.
struct detail::SoundMemory {
    std::span<const std::byte> bytes;
    std::vector<std::byte> own_copy;  // what `bytes` shows when the caller's bytes were changed
    std::vector<std::byte>* sink = nullptr;  // set when writing
    sf_count_t position = 0;

    sf_count_t size() const {
        return static_cast<sf_count_t>(sink != nullptr ? sink->size() : bytes.size());
    }
    const std::byte* data() const { return sink != nullptr ? sink->data() : bytes.data(); }
};

namespace {

using Memory = detail::SoundMemory;

Memory& memory(void* user) { return *static_cast<Memory*>(user); }

sf_count_t memory_length(void* user) { return memory(user).size(); }

sf_count_t memory_seek(sf_count_t offset, int whence, void* user) {
    Memory& file = memory(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR) base = file.position;
    if (whence == SEEK_END) base = file.size();
    file.position = std::clamp<sf_count_t>(base + offset, 0, file.size());
    return file.position;
}

sf_count_t memory_read(void* destination, sf_count_t count, void* user) {
    Memory& file = memory(user);
    const sf_count_t taken = std::clamp<sf_count_t>(count, 0, file.size() - file.position);
    if (taken > 0) {
        std::memcpy(destination, file.data() + file.position, static_cast<std::size_t>(taken));
    }
    file.position += taken;
    return taken;
}

sf_count_t memory_write(const void* source, sf_count_t count, void* user) {
    Memory& file = memory(user);
    if (file.sink == nullptr || count <= 0) return 0;
    const auto end = static_cast<std::size_t>(file.position + count);
    if (file.sink->size() < end) file.sink->resize(end);
    std::memcpy(file.sink->data() + file.position, source, static_cast<std::size_t>(count));
    file.position += count;
    return count;
}

sf_count_t memory_tell(void* user) { return memory(user).position; }

SF_VIRTUAL_IO memory_io() {
    return SF_VIRTUAL_IO{&memory_length, &memory_seek, &memory_read, &memory_write, &memory_tell};
}

Result<DecodedSound> decode(const SoundReader& reader) {
    if (reader.get() == nullptr) return err(reader.error());
    const SF_INFO& info = reader.info();
    if (info.channels <= 0 || info.samplerate <= 0) return err("no sound in the file");
    DecodedSound sound{info.samplerate, info.channels, {}};
    constexpr sf_count_t kFramesPerRead = 4096;
    std::vector<float> buffer(static_cast<std::size_t>(kFramesPerRead * info.channels));
    for (;;) {
        const sf_count_t frames = sf_readf_float(reader.get(), buffer.data(), kFramesPerRead);
        if (frames <= 0) break;
        sound.samples.insert(sound.samples.end(), buffer.begin(),
                             buffer.begin() + frames * info.channels);
    }
    return sound;
}

}  // namespace

SoundReader::SoundReader() = default;

SoundReader SoundReader::open_bytes(std::span<const std::byte> bytes) {
    auto memory = std::make_unique<Memory>();
    const std::vector<std::size_t> unread = unread_wave_chunks(bytes);
    if (unread.empty()) {
        memory->bytes = bytes;
    } else {
        memory->own_copy.assign(bytes.begin(), bytes.end());
        rename_as_junk(memory->own_copy, unread);
        memory->bytes = memory->own_copy;
    }
    return open_memory(std::move(memory));
}

SoundReader SoundReader::open_path(const std::filesystem::path& path) {
    // Read whole so that the file takes the same road as bytes in memory (libsndfile must not
    // parse the chunks the program does not read).
    auto content = read_whole_file(path);
    if (!content) {
        SoundReader reader;
        reader.error_ = "cannot read the sound file " + path.string();
        return reader;
    }
    auto memory = std::make_unique<Memory>();
    memory->own_copy = std::move(*content);
    rename_as_junk(memory->own_copy, unread_wave_chunks(memory->own_copy));
    memory->bytes = memory->own_copy;
    return open_memory(std::move(memory));
}

SoundReader SoundReader::open_memory(std::unique_ptr<detail::SoundMemory> memory) {
    SoundReader reader;
    reader.memory_ = std::move(memory);
    SF_VIRTUAL_IO io = memory_io();
    reader.file_ = sf_open_virtual(&io, SFM_READ, &reader.info_, reader.memory_.get());
    if (reader.file_ == nullptr) reader.open_failed();
    return reader;
}

void SoundReader::open_failed() {
    // libsndfile keeps the reason of the last failed open for a null handle.
    error_ = sf_strerror(nullptr);
    info_ = SF_INFO{};
}

SoundReader::SoundReader(SoundReader&& other) noexcept
    : memory_(std::move(other.memory_)),
      file_(std::exchange(other.file_, nullptr)),
      info_(other.info_),
      error_(std::move(other.error_)) {}

SoundReader& SoundReader::operator=(SoundReader&& other) noexcept {
    if (this != &other) {
        if (file_ != nullptr) sf_close(file_);
        memory_ = std::move(other.memory_);
        file_ = std::exchange(other.file_, nullptr);
        info_ = other.info_;
        error_ = std::move(other.error_);
    }
    return *this;
}

SoundReader::~SoundReader() {
    if (file_ != nullptr) sf_close(file_);
}

bool SoundReader::is_wav() const {
    const int container = info_.format & SF_FORMAT_TYPEMASK;
    return file_ != nullptr && (container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX);
}

Result<DecodedSound> decode_sound(std::span<const std::uint8_t> bytes) {
    return decode(SoundReader::open_bytes(std::as_bytes(bytes)));
}

Result<DecodedSound> decode_sound_file(const std::filesystem::path& path) {
    return decode(SoundReader::open_path(path));
}

std::vector<std::uint8_t> encode_wav_pcm16(std::span<const std::int16_t> samples,
                                           int sample_rate, int channels) {
    std::vector<std::byte> bytes;
    Memory sink;
    sink.sink = &bytes;
    SF_VIRTUAL_IO io = memory_io();
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
    if (file == nullptr) return {};
    (void)sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    std::vector<std::uint8_t> out(bytes.size());
    if (!bytes.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

}  // namespace vh::platform
