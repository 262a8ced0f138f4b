#pragma once
// A secret protector without cryptography: the stored form is "fake:" followed by the secret,
// and only that form is given back. protect() can be made to fail.

#include <atomic>

#include "platform/secret_protector.hpp"

namespace vh::platform::fake {

class FakeSecretProtector final : public SecretProtector {
public:
    Result<std::string> protect(std::string_view plain) override;
    std::optional<std::string> unprotect(std::string_view stored) override;

    void fail_protect(bool fail) { fail_protect_ = fail; }

private:
    std::atomic<bool> fail_protect_{false};
};

}  // namespace vh::platform::fake
