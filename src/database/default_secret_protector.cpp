#include <memory>

#include "core/never_destroyed.hpp"
#include "database/secret_key.hpp"
#include "platform/linux/sodium_secret_protector.hpp"
#include "platform/system.hpp"

namespace vh::database {
namespace {

// Stands in when no data folder can be found for the key file: nothing can be protected, and
// nothing reads back. A key kept in clear is used as stored; a sealed one cannot be opened.
class NoKeyFolderProtector final : public platform::SecretProtector {
public:
    Result<std::string> protect(std::string_view plain) override {
        if (plain.empty()) return std::string();
        return err(
            "cannot protect the secret: no data folder for its key file "
            "(set LOCALAPPDATA, XDG_DATA_HOME or HOME)");
    }
    std::optional<std::string> unprotect(std::string_view) override { return std::nullopt; }
    bool is_sealed(std::string_view stored) const override {
        return platform::SodiumSecretProtector::has_sealed_form(stored);
    }
};

// The data folder is looked up once, when the protector is first asked for.
struct DefaultProtector {
    DefaultProtector() {
        if (const auto folder = platform::data_folder(platform::ProcessEnv{})) {
            protector = std::make_shared<platform::SodiumSecretProtector>(*folder / "secret.key");
        } else {
            protector = std::make_shared<NoKeyFolderProtector>();
        }
    }
    std::shared_ptr<platform::SecretProtector> protector;
};

}  // namespace

std::shared_ptr<platform::SecretProtector> default_secret_protector() {
    return never_destroyed<DefaultProtector>().protector;
}

}  // namespace vh::database
