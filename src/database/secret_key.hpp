#pragma once
// The protector that keeps the language-model key at rest when the caller names none.

#include <memory>

#include "platform/secret_protector.hpp"

namespace vh::database {

// The process-wide protector: a SodiumSecretProtector whose key file lies in the data folder,
// created on first use and shared by every connection.
std::shared_ptr<platform::SecretProtector> default_secret_protector();

}  // namespace vh::database
