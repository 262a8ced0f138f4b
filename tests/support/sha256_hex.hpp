#pragma once
// The SHA-256 of some bytes as 64 lower-case hex digits, for pinning served files.

#include <sodium.h>

#include <string>
#include <string_view>

namespace vh::test {

inline std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    char text[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(text, sizeof text, digest, sizeof digest);
    return text;
}

}  // namespace vh::test
