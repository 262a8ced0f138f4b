#pragma once
// Opening a web address for a page. Only http and https addresses with a host are opened; they
// go to the platform's launcher (xdg-open with the address as one argument, never a shell).

#include <string_view>

#include "core/result.hpp"
#include "platform/launcher.hpp"

namespace vh::shell {

inline constexpr const char* kOnlyWebAddressesText =
    "only http and https addresses can be opened";

// Accepts "http://host..." or "https://host..." (scheme letters in any case, a non-empty host,
// no space or control character anywhere); anything else fails with kOnlyWebAddressesText.
Result<void> check_open_url(std::string_view url);

// check_open_url, then launcher.open(url). A null launcher fails.
Result<void> open_url(platform::Launcher* launcher, std::string_view url);

}  // namespace vh::shell
