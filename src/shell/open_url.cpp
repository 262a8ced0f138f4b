#include "shell/open_url.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace vh::shell {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool has_blank(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

}  // namespace

Result<void> check_open_url(std::string_view url) {
    if (has_blank(url)) return err(kOnlyWebAddressesText);
    const auto colon = url.find("://");
    if (colon == std::string_view::npos) return err(kOnlyWebAddressesText);
    const std::string scheme = lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https") return err(kOnlyWebAddressesText);
    const std::string_view rest = url.substr(colon + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // The host follows any user information and precedes any port.
    const auto at = authority.rfind('@');
    const std::string_view host_port =
        at == std::string_view::npos ? authority : authority.substr(at + 1);
    const std::string_view host =
        host_port.starts_with('[') ? host_port.substr(0, host_port.find(']') + 1)
                                   : host_port.substr(0, host_port.find(':'));
    if (host.empty()) return err(kOnlyWebAddressesText);
    return ok();
}

Result<void> open_url(platform::Launcher* launcher, std::string_view url) {
    if (auto checked = check_open_url(url); !checked) return checked;
    if (launcher == nullptr) return err("opening addresses is not available");
    return launcher->open(url);
}

}  // namespace vh::shell
