#pragma once
// HTTP requests made in-process. Headers and bodies travel as given: nothing here ever puts a
// key or body on a command line or into a log.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace vh::platform {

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
    // connection, TLS, a time limit), with the transport's text.
    virtual Result<HttpResponse> send(const HttpRequest& request) = 0;
};

}  // namespace vh::platform
