#pragma once
// Which web addresses the program will fetch from: read by libcurl's URL parser, never by
// prefix, so "https://127.0.0.1@evil.example" is seen for the host it names.

#include <optional>
#include <string>
#include <string_view>

namespace vh::platform {

struct WebAddress {
    std::string scheme;  // lower case
    std::string host;    // lower case; an IPv6 host keeps its brackets ("[::1]")
};

// The scheme and host of an absolute URL; none when the text is not one or names no host.
std::optional<WebAddress> parse_web_address(std::string_view url);

// 127.0.0.1, [::1] or localhost.
bool is_loopback_host(std::string_view host);

// An https address, or an http one whose host is the loopback host.
bool is_https_or_loopback_http(std::string_view url);

// An http address whose host is the loopback host.
bool is_loopback_http(std::string_view url);

}  // namespace vh::platform
