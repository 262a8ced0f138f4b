#pragma once
// HTTP requests made in-process. Headers and bodies travel as given: nothing here ever puts a
// key or body on a command line or into a log.

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace vh::platform {

// The error text of a request that ran out of its connect or total time, whatever the transport's
// own wording: callers compare against it to describe the limit in their own terms.
inline constexpr std::string_view kHttpTimedOut = "the time limit was reached";

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;  // name, value; in order

struct HttpRequest {
    std::string method = "GET";
    std::string url{};
    HttpHeaders headers{};
    std::string body{};  // raw bytes; sent only when not empty
    std::chrono::milliseconds connect_timeout{std::chrono::seconds(10)};
    std::chrono::milliseconds total_timeout{std::chrono::seconds(60)};  // the whole exchange
};

struct HttpResponse {
    int status = 0;
    std::string body{};     // raw bytes
    HttpHeaders headers{};  // as received, names in the server's case
};

class HttpClient {
public:
    virtual ~HttpClient() = default;

    // Sends the request and waits for the whole response. Any status the server answers with,
    // 4xx and 5xx included, is a response; the error is for no response at all (name lookup,
    // connection, TLS, a time limit), with the transport's text; a time limit gives exactly
    // kHttpTimedOut. Redirects are not followed: a 3xx is a response like any other.
    virtual Result<HttpResponse> send(const HttpRequest& request) = 0;
};

}  // namespace vh::platform
