#include "platform/fake/fake_secret_protector.hpp"

namespace vh::platform::fake {
namespace {

constexpr std::string_view prefix = "fake:";

}  // namespace

Result<std::string> FakeSecretProtector::protect(std::string_view plain) {
    if (fail_protect_) return err("secret protection failed");
    return std::string(prefix) + std::string(plain);
}

std::optional<std::string> FakeSecretProtector::unprotect(std::string_view stored) {
    if (!is_sealed(stored) || key_lost_) return std::nullopt;
    return std::string(stored.substr(prefix.size()));
}

bool FakeSecretProtector::is_sealed(std::string_view stored) const {
    return stored.starts_with(prefix);
}

}  // namespace vh::platform::fake
