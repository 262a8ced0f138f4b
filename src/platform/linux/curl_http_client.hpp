#pragma once
// HTTP over libcurl, the only code in the program that calls it. Each request uses its own easy
// handle, so one client serves any number of threads at once.

#include "platform/http_client.hpp"

namespace vh::platform {

class CurlHttpClient final : public HttpClient {
public:
    // Only http and https are spoken, redirects included; TLS peers are verified with libcurl's
    // defaults. The error is "could not initialise libcurl" when libcurl cannot start,
    // kHttpTimedOut for a time limit, otherwise libcurl's own description of the fault.
    Result<HttpResponse> send(const HttpRequest& request) override;
    Result<HttpResponseHead> stream(const HttpRequest& request,
                                    const HttpDownload& download) override;
};

}  // namespace vh::platform
