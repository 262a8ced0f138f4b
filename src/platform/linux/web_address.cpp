#include "platform/web_address.hpp"

#include <curl/curl.h>

#include <memory>

namespace vh::platform {
namespace {

struct UrlCleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextCleanup {
    void operator()(char* text) const { curl_free(text); }
};

// One part of a parsed URL, lower-cased; empty when the URL has none.
std::string url_part(CURLU* url, CURLUPart part) {
    char* raw = nullptr;
    if (curl_url_get(url, part, &raw, 0) != CURLUE_OK || raw == nullptr) return {};
    const std::unique_ptr<char, CurlTextCleanup> owned(raw);
    std::string text(raw);
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

std::optional<WebAddress> parse_web_address(std::string_view url) {
    const std::unique_ptr<CURLU, UrlCleanup> parsed(curl_url());
    if (!parsed) return std::nullopt;
    const std::string text(url);
    if (text.find('\0') != std::string::npos ||
        curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    WebAddress address{url_part(parsed.get(), CURLUPART_SCHEME),
                       url_part(parsed.get(), CURLUPART_HOST)};
    if (address.scheme.empty() || address.host.empty()) return std::nullopt;
    return address;
}

bool is_loopback_host(std::string_view host) {
    return host == "127.0.0.1" || host == "[::1]" || host == "localhost";
}

bool is_https_or_loopback_http(std::string_view url) {
    const auto address = parse_web_address(url);
    if (!address) return false;
    return address->scheme == "https" ||
           (address->scheme == "http" && is_loopback_host(address->host));
}

bool is_loopback_http(std::string_view url) {
    const auto address = parse_web_address(url);
    return address && address->scheme == "http" && is_loopback_host(address->host);
}

}  // namespace vh::platform
