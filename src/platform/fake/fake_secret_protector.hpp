#pragma once
// A secret protector without cryptography: the stored form is "fake:" followed by the secret,
// and only that form is given back. protect() can be made to fail, and unprotect() can be made
// to refuse every sealed text, as after the loss of the real protector's key.

#include <atomic>

#include "platform/secret_protector.hpp"

namespace vh::platform::fake {

class FakeSecretProtector final : public SecretProtector {
public:
    Result<std::string> protect(std::string_view plain) override;
    std::optional<std::string> unprotect(std::string_view stored) override;
    bool is_sealed(std::string_view stored) const override;

    void fail_protect(bool fail) { fail_protect_ = fail; }
    void lose_key(bool lost) { key_lost_ = lost; }

private:
    std::atomic<bool> fail_protect_{false};
    std::atomic<bool> key_lost_{false};
};

}  // namespace vh::platform::fake
