#pragma once
// Hand-made WAV files for the voice tests: the RIFF layout written byte by byte, so each test
// says exactly which header it hands the reader, and exactly periodic sine recordings.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vh::test {

inline constexpr std::uint16_t kWavPcm = 1;
inline constexpr std::uint16_t kWavFloat = 3;
inline constexpr std::uint16_t kWavExtensible = 0xFFFE;  // with the PCM sub-format

struct WavLayout {
    std::uint16_t format_tag = kWavPcm;
    std::uint16_t channels = 1;
    std::uint32_t sample_rate = 16000;
    std::uint16_t bits = 16;
    std::optional<std::uint32_t> declared_data_size;  // none: the size of the data given
    std::string before_data;  // whole chunks between fmt and data (see chunk())
    std::string after_data;   // whole chunks after data
};

inline void put_le(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void put_chunk(std::string& out, std::string_view id, std::string_view body,
                      std::optional<std::uint32_t> declared = std::nullopt) {
    out.append(id);
    put_le(out, declared.value_or(static_cast<std::uint32_t>(body.size())), 4);
    out.append(body);
    if (body.size() % 2 == 1) out.push_back('\0');
}

inline std::string chunk(std::string_view id, std::string_view body,
                         std::optional<std::uint32_t> declared = std::nullopt) {
    std::string out;
    put_chunk(out, id, body, declared);
    return out;
}

// A LIST chunk of metadata, as many recorders write one.
inline std::string info_list() {
    return chunk("LIST", std::string_view("INFOISFT\x04\x00\x00\x00test", 16));
}

// A LIST chunk whose one part claims 0xFFFFFFF7 bytes: libsndfile, left to parse it, steps back
// over the same bytes for ever.
inline std::string list_part_stepping_back() {
    std::string body = "INFO";
    put_chunk(body, "abcd", std::string(8, '\0'), 0xFFFFFFF7U);
    return chunk("LIST", body);
}

// A WAV file holding `data` as its data chunk.
inline std::string wav_bytes(const WavLayout& layout, std::string_view data) {
    const std::uint16_t block = static_cast<std::uint16_t>(layout.channels * layout.bits / 8);
    std::string fmt;
    put_le(fmt, layout.format_tag, 2);
    put_le(fmt, layout.channels, 2);
    put_le(fmt, layout.sample_rate, 4);
    put_le(fmt, layout.sample_rate * block, 4);
    put_le(fmt, block, 2);
    put_le(fmt, layout.bits, 2);
    if (layout.format_tag == kWavExtensible) {
        put_le(fmt, 22, 2);                  // extension size
        put_le(fmt, layout.bits, 2);         // valid bits
        put_le(fmt, layout.channels == 1 ? 0x4 : 0x3, 4);  // channel mask
        put_le(fmt, kWavPcm, 2);             // the PCM sub-format GUID
        fmt.append("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    std::string body = "WAVE";
    put_chunk(body, "fmt ", fmt);
    body += layout.before_data;
    put_chunk(body, "data", data, layout.declared_data_size);
    body += layout.after_data;
    std::string file;
    put_chunk(file, "RIFF", body);
    return file;
}

// Samples as little-endian 16-bit data.
inline std::string pcm16_data(const std::vector<std::int16_t>& samples) {
    std::string data;
    for (const std::int16_t s : samples) put_le(data, static_cast<std::uint16_t>(s), 2);
    return data;
}

inline std::string wav_pcm16(const std::vector<std::int16_t>& samples, std::uint16_t channels = 1,
                             std::uint32_t sample_rate = 16000) {
    WavLayout layout;
    layout.channels = channels;
    layout.sample_rate = sample_rate;
    return wav_bytes(layout, pcm16_data(samples));
}

inline std::span<const std::byte> as_bytes(const std::string& file) {
    return std::as_bytes(std::span(file.data(), file.size()));
}

// int16(trunc(amplitude · sin(2π·hz·n / rate) · 32767)) for n below seconds · rate. The phase
// is taken from (hz·n) mod rate, which is the same angle, so a whole-number period repeats
// bit for bit.
inline std::vector<std::int16_t> sine(int hz, double amplitude, double seconds, int rate = 16000) {
    const auto count = static_cast<std::size_t>(seconds * rate);
    std::vector<std::int16_t> samples(count);
    for (std::size_t n = 0; n < count; ++n) {
        const auto step = static_cast<double>((static_cast<long long>(hz) *
                                               static_cast<long long>(n)) % rate);
        samples[n] = static_cast<std::int16_t>(
            std::trunc(amplitude * std::sin(2.0 * std::numbers::pi * step / rate) * 32767.0));
    }
    return samples;
}

}  // namespace vh::test
