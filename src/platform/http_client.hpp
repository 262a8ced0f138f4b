#pragma once
// HTTP requests made in-process. Headers and bodies travel as given: nothing here ever puts a
// key or body on a command line or into a log.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace vh::platform {

// The error text of a request that ran out of its connect or total time, whatever the transport's
// own wording: callers compare against it to describe the limit in their own terms.
inline constexpr std::string_view kHttpTimedOut = "the time limit was reached";
// The error text of a transfer that moved fewer bytes than its stall limit asks for.
inline constexpr std::string_view kHttpStalled = "the transfer stalled";
// The error text of a transfer that one of its callbacks stopped.
inline constexpr std::string_view kHttpStopped = "the transfer was stopped";
// The start of the error text of a redirect that is not followed; the address follows.
inline constexpr std::string_view kHttpRedirectRefused = "redirected to a refused address: ";

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;  // name, value; in order

struct HttpRequest {
    std::string method = "GET";
    std::string url{};
    HttpHeaders headers{};
    std::string body{};  // raw bytes; sent only when not empty
    std::chrono::milliseconds connect_timeout{std::chrono::seconds(10)};
    std::chrono::milliseconds total_timeout{std::chrono::seconds(60)};  // the whole exchange; 0: none
    // Redirects followed, each only to an http or https address; past that many a 3xx is the
    // response.
    int max_redirects = 0;
    // A transfer that moves fewer than `stall_bytes` within any `stall_window` ends with
    // kHttpStalled. A zero window sets no limit.
    std::uint64_t stall_bytes = 0;
    std::chrono::milliseconds stall_window{0};
    // send() keeps at most this many bytes of the body and ends the transfer once it has them;
    // the response then holds exactly the first max_body_bytes bytes and is marked truncated.
    // 0: no cap. stream() ignores it.
    std::uint64_t max_body_bytes = 0;
};

struct HttpResponse {
    int status = 0;
    std::string body{};     // raw bytes
    HttpHeaders headers{};  // as received, names in the server's case
    // The body reached the request's max_body_bytes and the rest was never read.
    bool truncated = false;
};

// The status line and headers of the final response (after any redirects followed).
struct HttpResponseHead {
    int status = 0;
    HttpHeaders headers{};  // as received, names in the server's case
    // From Content-Length, when the server sent one.
    std::optional<std::uint64_t> content_length{};
};

// The callbacks of a streamed exchange. Each may be empty; one that answers false stops the
// transfer, which then ends with kHttpStopped.
struct HttpDownload {
    // Once, when the final response's headers are in, before any of its body.
    std::function<bool(const HttpResponseHead&)> on_head{};
    // Each piece of the final response's body, in order. The bodies of redirects are not given.
    std::function<bool(std::string_view chunk)> on_body{};
    // Bytes of the final response's body received so far and the length the server announced
    // (0 when unknown). Called often during the transfer and at least once a second.
    std::function<bool(std::uint64_t received, std::uint64_t expected)> on_progress{};
    // Before following a redirect, with the absolute address it leads to. Empty: any http or
    // https address is followed.
    std::function<bool(std::string_view url)> on_redirect{};
};

class HttpClient {
public:
    virtual ~HttpClient() = default;

    // Sends the request and waits for the whole response. Any status the server answers with,
    // 4xx and 5xx included, is a response; the error is for no response at all (name lookup,
    // connection, TLS, a time limit), with the transport's text; a time limit gives exactly
    // kHttpTimedOut. Up to request.max_redirects redirects are followed (none by default); a 3xx
    // not followed is a response like any other. A body cut at request.max_body_bytes is a
    // response too, with `truncated` set.
    virtual Result<HttpResponse> send(const HttpRequest& request) = 0;

    // The same exchange with the response handed to `download` piece by piece instead of being
    // kept: the body never sits in memory. Answers the final response's head; a callback that
    // stopped the transfer gives kHttpStopped, a stall kHttpStalled, a redirect that is not
    // followed (refused by on_redirect, or not http or https) kHttpRedirectRefused and the
    // address.
    virtual Result<HttpResponseHead> stream(const HttpRequest& request,
                                            const HttpDownload& download) = 0;
};

}  // namespace vh::platform
