#include "platform/linux/curl_http_client.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vh::platform {
namespace {

constexpr std::string_view kCannotInitialise = "could not initialise libcurl";

// libcurl's process-wide set-up, done once; its outcome is remembered for every later request.
bool global_init() {
    static std::once_flag once;
    static bool initialised = false;
    std::call_once(once, [] { initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return initialised;
}

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using HeaderList = std::unique_ptr<curl_slist, ListCleanup>;

// Adds one line; on failure the list is left as it was.
bool append(HeaderList& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) return false;
    (void)list.release();  // grown is the same list, now one line longer
    list.reset(grown);
    return true;
}

bool has_line_break(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

std::string_view trim_blanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Called once per header line, status lines included. A new status line (after a 100 Continue
// or an authentication round) starts the list afresh, so only the final response's headers stay.
std::size_t collect_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& headers = *static_cast<HttpHeaders*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        headers.clear();
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        headers.emplace_back(std::string(line.substr(0, colon)),
                             std::string(trim_blanks(line.substr(colon + 1))));
    }
    return size * count;
}

long milliseconds(std::chrono::milliseconds limit) {
    return limit.count() > 0 ? static_cast<long>(limit.count()) : 0L;
}

}  // namespace

Result<HttpResponse> CurlHttpClient::send(const HttpRequest& request) {
    HeaderList headers;
    for (const auto& [name, value] : request.headers) {
        if (has_line_break(name) || has_line_break(value)) {
            return err("the header " + name + " holds a line break");
        }
        if (!append(headers, name + ": " + value)) return err(std::string(kCannotInitialise));
    }
    // Without this libcurl asks for "100-continue" before a large body and waits for the answer.
    if (!append(headers, "Expect:")) return err(std::string(kCannotInitialise));

    if (!global_init()) return err(std::string(kCannotInitialise));
    EasyHandle easy(curl_easy_init());
    if (!easy) return err(std::string(kCannotInitialise));

    char error_buffer[CURL_ERROR_SIZE] = {};
    HttpResponse response;
    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(request.connect_timeout));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, milliseconds(request.total_timeout));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, collect_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &response.headers);

    if (request.method == "HEAD") {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else if (request.method == "GET" && request.body.empty()) {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else {
        if (request.method != "POST") {
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
        if (request.method == "POST" || !request.body.empty()) {
            // Given as a buffer, so libcurl never falls back to reading standard input.
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
        }
    }

    const CURLcode code = curl_easy_perform(handle);
    if (code == CURLE_OPERATION_TIMEDOUT) return err(std::string(kHttpTimedOut));
    if (code != CURLE_OK) {
        return err(error_buffer[0] != '\0' ? std::string(error_buffer)
                                           : std::string(curl_easy_strerror(code)));
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    return response;
}

}  // namespace vh::platform
