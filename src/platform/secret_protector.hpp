#pragma once
// Protection of secrets at rest (the language-model key): what is stored cannot be read back
// without the user's own key material.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace vh::platform {

class SecretProtector {
public:
    virtual ~SecretProtector() = default;

    // The stored form of the secret: printable text, safe to keep in a settings table.
    virtual Result<std::string> protect(std::string_view plain) = 0;

    // The secret back from its stored form; absent when the text was not made by protect() with
    // this user's key, or was altered. Callers treat an absent secret as unset.
    virtual std::optional<std::string> unprotect(std::string_view stored) = 0;

    // Whether the text has the form protect() gives, whether or not it still opens. A stored
    // secret without that form was kept in clear (by an older version); one with it that does
    // not open was sealed under a key that is lost or was replaced.
    virtual bool is_sealed(std::string_view stored) const = 0;
};

}  // namespace vh::platform
