#pragma once
// Secrets at rest sealed with libsodium's secretbox under a per-user random key kept in a file
// only its owner can read.
//
// The stored form is "vh1:" followed by the Base64 text (original alphabet, padded) of a fresh
// random nonce (24 bytes) and the sealed secret. The key file holds exactly 32 random bytes and
// is created at the first protection of a non-empty secret; reading a secret back never creates
// it. An empty secret is stored as empty text and needs no key.

#include <array>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/secret_protector.hpp"

namespace vh::platform {

class SodiumSecretProtector final : public SecretProtector {
public:
    explicit SodiumSecretProtector(std::filesystem::path key_file);
    ~SodiumSecretProtector() override;

    SodiumSecretProtector(const SodiumSecretProtector&) = delete;
    SodiumSecretProtector& operator=(const SodiumSecretProtector&) = delete;

    // Fails, naming the key file but never the secret, when the key cannot be created or read.
    Result<std::string> protect(std::string_view plain) override;

    // Absent when the prefix is missing, the Base64 is bad, the text is too short, the seal does
    // not authenticate, or the key file is missing or unusable.
    std::optional<std::string> unprotect(std::string_view stored) override;

    // Whether the text starts with the "vh1:" prefix of the stored form.
    bool is_sealed(std::string_view stored) const override { return has_sealed_form(stored); }
    static bool has_sealed_form(std::string_view stored);

    const std::filesystem::path& key_file() const { return key_file_; }

private:
    static constexpr std::size_t kKeySize = 32;
    using Key = std::array<unsigned char, kKeySize>;

    // The key, read from its file on first success and kept from then on; the caller holds
    // mutex_. With create, a missing key file is made first.
    Result<const Key*> key_locked(bool create);

    const std::filesystem::path key_file_;
    std::mutex mutex_;
    Key key_{};
    bool key_loaded_ = false;
};

}  // namespace vh::platform
