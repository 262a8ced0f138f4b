#include "platform/riff_chunks.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vh::platform {
namespace {

enum class Order { Little, Big };

std::string number(std::uint64_t value, int width, Order order = Order::Little) {
    std::string out(static_cast<std::size_t>(width), '\0');
    for (int i = 0; i < width; ++i) {
        const int shift = 8 * (order == Order::Little ? i : width - 1 - i);
        out[static_cast<std::size_t>(i)] = static_cast<char>((value >> shift) & 0xFF);
    }
    return out;
}

// A chunk as the file holds it: the id, the size (the body's own unless another is claimed), the
// body, and one byte of padding after a body of odd size.
std::string chunk(std::string_view id, std::string_view body, Order order = Order::Little,
                  std::optional<std::uint32_t> claimed = std::nullopt) {
    std::string out(id);
    out += number(claimed.value_or(static_cast<std::uint32_t>(body.size())), 4, order);
    out += body;
    if (body.size() % 2 == 1) out += '\0';
    return out;
}

std::string file(std::string_view form, std::string_view chunks, Order order = Order::Little) {
    return std::string(form) + number(4 + chunks.size(), 4, order) + "WAVE" + std::string(chunks);
}

const std::string kFmtBody(16, '\x01');
const std::string kFmt = chunk("fmt ", kFmtBody);  // at 12, the next chunk at 36
const std::string kList = chunk("LIST", "INFOISFT\x02\0\0\0ab");

std::span<const std::byte> bytes_of(const std::string& text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

TEST(UnreadWaveChunks, ListsEveryTopLevelChunkButFormatFactAndData) {
    const Order big = Order::Big;
    // RF64: the sizes of the file, the data and the sample count, then an empty table.
    const std::string ds64 = chunk("ds64", number(100, 8) + number(4, 8) + number(2, 8) +
                                               number(0, 4));
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::size_t> unread;
    } cases[] = {
        {"format and data only", file("RIFF", kFmt + chunk("data", "abcd")), {}},
        {"JUNK is skipped already", file("RIFF", chunk("JUNK", "ab") + kFmt), {}},
        {"a LIST before the data", file("RIFF", kFmt + kList + chunk("data", "ab")), {36}},
        {"a LIST after the data", file("RIFF", kFmt + chunk("data", "abcd") + kList), {48}},
        {"odd bodies are padded; fact is read",
         file("RIFF", kFmt + chunk("bext", "abc") + chunk("fact", "abcd") + chunk("data", "ab") +
                          chunk("smpl", "")),
         {36, 70}},
        {"RIFX sizes are big-endian",
         file("RIFX", chunk("fmt ", kFmtBody, big) + chunk("data", "abcd", big) +
                          chunk("LIST", "INFO", big), big),
         {48}},
        {"RF64 takes the data's size from ds64",
         file("RF64", ds64 + kFmt + chunk("data", "abcd", Order::Little, 0xFFFFFFFFU) + kList),
         {84}},
        {"a chunk reaching past the end is the last",
         file("RIFF", kFmt + chunk("LIST", "INFO", Order::Little, 1000) + kList), {36}},
        {"data reaching past the end hides what follows",
         file("RIFF", kFmt + chunk("data", "abcd", Order::Little, 1000) + kList), {}},
        {"a chunk header cut short ends the walk", file("RIFF", kFmt + "LIST\x04"), {}},
        {"not a WAVE form", file("RIFF", kList).replace(8, 4, "AVI "), {}},
        {"no RIFF form", file("FORM", kList), {}},
        {"too short", "RIFF\x04\0\0\0WAV", {}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unread_wave_chunks(bytes_of(c.bytes)), c.unread);
    }
}

TEST(RenameAsJunk, RenamesOnlyTheChunksGivenAndKeepsTheirSizes) {
    std::string bytes = file("RIFF", kFmt + kList + chunk("data", "ab") + chunk("cue ", "x"));
    std::string expected = file("RIFF", kFmt + chunk("JUNK", "INFOISFT\x02\0\0\0ab") +
                                            chunk("data", "ab") + chunk("JUNK", "x"));
    auto writable = std::as_writable_bytes(std::span(bytes.data(), bytes.size()));
    const std::vector<std::size_t> offsets = unread_wave_chunks(writable);
    ASSERT_EQ(offsets.size(), 2U);
    // An offset too near the end is left alone.
    rename_as_junk(writable, std::vector<std::size_t>{offsets[0], offsets[1], bytes.size() - 2});
    EXPECT_EQ(bytes, expected);
    EXPECT_TRUE(unread_wave_chunks(writable).empty());
}

}  // namespace
}  // namespace vh::platform
