#include "environment_awareness/page_fetch.hpp"

#include <chrono>

#include "environment_awareness/browser_text.hpp"
#include "environment_awareness/powershell.hpp"
#include "text/charset.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::environment_awareness::browser_context_engine {
namespace {

constexpr int kMaxRedirects = 5;
constexpr std::chrono::seconds kConnectLimit{10};
constexpr std::chrono::seconds kTotalLimit{20};
constexpr std::uint64_t kMaxPageBytes = 2ULL * 1024 * 1024;

std::optional<std::string> charset_of(const platform::HttpHeaders& headers) {
    for (const auto& [name, value] : headers) {
        if (text::to_lower(text::utf8_lossy(name)) == "content-type") return text::charset_parameter(value);
    }
    return std::nullopt;
}

std::optional<std::string> non_empty(std::string text) {
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<std::string> fetch_over_http(platform::HttpClient& http, std::string_view url) {
    platform::HttpRequest request;
    request.url = std::string(url);
    request.headers = {{"User-Agent", std::string(kPageUserAgent)}};
    request.max_redirects = kMaxRedirects;
    request.connect_timeout = kConnectLimit;
    request.total_timeout = kTotalLimit;
    // A cut body is fine: only the first 4000 units of its text are kept.
    request.max_body_bytes = kMaxPageBytes;
    const auto response = http.send(request);
    if (!response || response->status < 200 || response->status > 299) return std::nullopt;
    const auto charset = charset_of(response->headers);
    const std::string body = text::decode_to_utf8(
        response->body, charset ? std::optional<std::string_view>(*charset) : std::nullopt);
    return non_empty(text::trim(page_text_from_html(body)));
}

}  // namespace

std::optional<std::string> fetch_page_text(const platform::Platform& platform,
                                           std::string_view url) {
    if (powershell_enabled(platform)) {
        auto text = run_powershell(platform, fetch_command(url));
        return text ? non_empty(std::move(*text)) : std::nullopt;
    }
    if (!platform.http_client) return std::nullopt;
    return fetch_over_http(*platform.http_client, url);
}

}  // namespace vh::environment_awareness::browser_context_engine
