#include "text/encoding.hpp"

#include <sodium.h>

namespace vh::text {

namespace {

constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;

// libsodium asks to be started once before use. Its Base64 codec needs none of what the start
// sets up (the random source, the CPU feature probes), so a failed start does not stop it.
void start_sodium_once() {
    [[maybe_unused]] static const int started = sodium_init();
}

bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
    start_sodium_once();
    // The encoded length libsodium reports includes the terminating NUL it writes.
    std::string out(sodium_base64_encoded_len(bytes.size(), kVariant), '\0');
    sodium_bin2base64(out.data(), out.size(),
                      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      kVariant);
    out.resize(out.size() - 1);
    return out;
}

Result<std::string> base64_decode(std::string_view text) {
    start_sodium_once();
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t decoded = 0;
    const char* end = nullptr;
    // No characters are ignored, so blanks and line breaks are errors; libsodium also refuses
    // missing or extra padding and non-zero bits left over in the last character.
    const int status = sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()),
                                         out.size(), text.data(), text.size(), nullptr,
                                         &decoded, &end, kVariant);
    if (status != 0 || end != text.data() + text.size()) {
        return err("not valid Base64 text");
    }
    out.resize(decoded);
    return out;
}

std::string percent_encode(std::string_view text, SpaceAs space) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (is_unreserved(c)) {
            out += ch;
        } else if (c == ' ' && space == SpaceAs::Plus) {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace vh::text
