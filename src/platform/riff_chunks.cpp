#include "platform/riff_chunks.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace vh::platform {
namespace {

constexpr std::size_t kChunkHeader = 8;  // the four-letter id, then the body's size
constexpr std::size_t kFormHeader = 12;  // "RIFF", the size, "WAVE"
constexpr std::uint32_t kSizeInDs64 = 0xFFFFFFFFU;  // RF64: the real size is in "ds64"

enum class Form { None, Riff, Rifx, Rf64 };

bool has_id(std::span<const std::byte> bytes, std::size_t at, std::string_view id) {
    return bytes.size() >= at + id.size() &&
           std::equal(id.begin(), id.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char c, std::byte b) { return static_cast<std::byte>(c) == b; });
}

Form form_of(std::span<const std::byte> bytes) {
    if (!has_id(bytes, 8, "WAVE")) return Form::None;
    if (has_id(bytes, 0, "RIFF")) return Form::Riff;
    if (has_id(bytes, 0, "RIFX")) return Form::Rifx;
    if (has_id(bytes, 0, "RF64")) return Form::Rf64;
    return Form::None;
}

// An unsigned number of `width` bytes at `at`, big-endian in RIFX and little-endian otherwise.
std::uint64_t number_at(std::span<const std::byte> bytes, std::size_t at, std::size_t width,
                        Form form) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t index = form == Form::Rifx ? at + i : at + width - 1 - i;
        value = (value << 8) | std::to_integer<std::uint64_t>(bytes[index]);
    }
    return value;
}

// A chunk the program reads, or one libsndfile skips already.
bool is_kept_chunk(std::span<const std::byte> bytes, std::size_t at) {
    static constexpr std::array<std::string_view, 5> kKept = {"fmt ", "fact", "ds64", "data",
                                                              "JUNK"};
    return std::any_of(kKept.begin(), kKept.end(),
                       [&](std::string_view id) { return has_id(bytes, at, id); });
}

}  // namespace

std::vector<std::size_t> unread_wave_chunks(std::span<const std::byte> bytes) {
    std::vector<std::size_t> unread;
    const Form form = form_of(bytes);
    if (form == Form::None) return unread;
    std::uint64_t ds64_data_size = kSizeInDs64;
    std::size_t at = kFormHeader;
    while (bytes.size() - at >= kChunkHeader) {
        std::uint64_t size = number_at(bytes, at + 4, 4, form);
        const std::size_t body = at + kChunkHeader;
        if (!is_kept_chunk(bytes, at)) {
            unread.push_back(at);
        } else if (form == Form::Rf64 && has_id(bytes, at, "ds64") && size >= 16 &&
                   bytes.size() - body >= 16) {
            // The 64-bit sizes of the whole file and of the data chunk.
            ds64_data_size = number_at(bytes, body + 8, 8, form);
        } else if (form == Form::Rf64 && has_id(bytes, at, "data") && size == kSizeInDs64) {
            size = ds64_data_size;
        }
        // Bodies of odd size are followed by one byte of padding.
        const std::uint64_t left = bytes.size() - body;
        if (size >= left) break;
        at = body + static_cast<std::size_t>(size + (size & 1U));
    }
    return unread;
}

void rename_as_junk(std::span<std::byte> bytes, std::span<const std::size_t> chunk_offsets) {
    static constexpr std::string_view kJunk = "JUNK";
    for (const std::size_t at : chunk_offsets) {
        if (bytes.size() < at + kJunk.size()) continue;
        std::transform(kJunk.begin(), kJunk.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       [](char c) { return static_cast<std::byte>(c); });
    }
}

}  // namespace vh::platform
