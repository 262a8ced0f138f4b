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
    if (!stored.starts_with(prefix)) return std::nullopt;
    return std::string(stored.substr(prefix.size()));
}

}  // namespace vh::platform::fake
