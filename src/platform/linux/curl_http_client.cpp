#include "platform/linux/curl_http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/web_address.hpp"

namespace vh::platform {
namespace {

constexpr std::string_view kCannotInitialise = "could not initialise libcurl";
constexpr long kReceiveBuffer = 256L * 1024;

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

std::string_view trim_blanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

const std::string* find_header(const HttpHeaders& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (same_name(key, name)) return &value;
    }
    return nullptr;
}

// "HTTP/1.1 302 Found" -> 302; 0 when unreadable.
int status_of(std::string_view line) {
    const auto space = line.find(' ');
    if (space == std::string_view::npos) return 0;
    int status = 0;
    const char* first = line.data() + space + 1;
    std::from_chars(first, line.data() + line.size(), status);
    return status;
}

bool is_redirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

long milliseconds(std::chrono::milliseconds limit) {
    return limit.count() > 0 ? static_cast<long>(limit.count()) : 0L;
}

using Steady = std::chrono::steady_clock;

// One exchange, across the redirects it follows. The callbacks below see one hop at a time.
struct Transfer {
    const HttpRequest& request;
    const HttpDownload& download;
    int redirects_left = 0;

    // The hop under way.
    int status = 0;
    HttpHeaders headers{};
    bool following = false;  // this hop is a redirect that will be followed; its body is dropped
    HttpResponseHead head{};
    std::uint64_t received = 0;  // body bytes of the final response

    // Stall watch, over every byte of every hop.
    std::uint64_t moved = 0;
    Steady::time_point window_start = Steady::now();
    std::uint64_t moved_at_window_start = 0;

    enum class Stop { None, Callback, Stalled } stop = Stop::None;

    void start_hop() {
        status = 0;
        headers.clear();
        following = false;
    }
};

// The end of a header block: an interim answer goes by, a redirect to follow is noted, and the
// final response's head is handed over.
bool end_of_headers(Transfer& transfer) {
    if (transfer.status >= 100 && transfer.status < 200) return true;
    if (is_redirect(transfer.status) && transfer.redirects_left > 0 &&
        find_header(transfer.headers, "Location") != nullptr) {
        transfer.following = true;
        return true;
    }
    transfer.head.status = transfer.status;
    transfer.head.headers = transfer.headers;
    transfer.head.content_length.reset();
    if (const std::string* length = find_header(transfer.headers, "Content-Length")) {
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), value);
        if (error == std::errc() && end == length->data() + length->size()) {
            transfer.head.content_length = value;
        }
    }
    if (transfer.download.on_head && !transfer.download.on_head(transfer.head)) {
        transfer.stop = Transfer::Stop::Callback;
        return false;
    }
    return true;
}

// Called once per header line, status lines included. A new status line (after a 100 Continue
// or an authentication round) starts the list afresh, so only the final response's headers stay.
std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        transfer.start_hop();
        transfer.status = status_of(line);
    } else if (trim_blanks(line).empty()) {
        if (!end_of_headers(transfer)) return 0;
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        transfer.headers.emplace_back(std::string(line.substr(0, colon)),
                                      std::string(trim_blanks(line.substr(colon + 1))));
    }
    return size * count;
}

std::size_t on_body_data(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    transfer.moved += bytes;
    if (transfer.following) return bytes;
    transfer.received += bytes;
    if (transfer.download.on_body && !transfer.download.on_body(std::string_view(data, bytes))) {
        transfer.stop = Transfer::Stop::Callback;
        return 0;
    }
    return bytes;
}

int on_transfer_info(void* user, curl_off_t download_total, curl_off_t, curl_off_t,
                     curl_off_t upload_now) {
    auto& transfer = *static_cast<Transfer*>(user);
    const HttpRequest& request = transfer.request;
    if (request.stall_window.count() > 0) {
        const auto now = Steady::now();
        const std::uint64_t moved = transfer.moved + static_cast<std::uint64_t>(upload_now);
        if (now - transfer.window_start >= request.stall_window) {
            if (moved - transfer.moved_at_window_start < request.stall_bytes) {
                transfer.stop = Transfer::Stop::Stalled;
                return 1;
            }
            transfer.window_start = now;
            transfer.moved_at_window_start = moved;
        }
    }
    if (!transfer.following && transfer.download.on_progress &&
        !transfer.download.on_progress(transfer.received,
                                       static_cast<std::uint64_t>(download_total))) {
        transfer.stop = Transfer::Stop::Callback;
        return 1;
    }
    return 0;
}

void set_method(CURL* handle, const std::string& method, const std::string* body) {
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
    curl_easy_setopt(handle, CURLOPT_NOBODY, 0L);
    if (method == "HEAD") {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && body == nullptr) {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else {
        if (method != "POST") curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (method == "POST" || body != nullptr) {
            static const std::string empty;
            const std::string& sent = body != nullptr ? *body : empty;
            // Given as a buffer, so libcurl never falls back to reading standard input.
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(sent.size()));
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, sent.data());
        }
    }
}

bool is_web_scheme(std::string_view url) {
    const auto address = parse_web_address(url);
    return address && (address->scheme == "http" || address->scheme == "https");
}

Result<HttpResponseHead> run(const HttpRequest& request, const HttpDownload& download) {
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
    Transfer transfer{.request = request, .download = download,
                      .redirects_left = request.max_redirects};
    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, one hop at a time, so each address can be looked at first.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(request.connect_timeout));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, milliseconds(request.total_timeout));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body_data);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header_line);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_transfer_info);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    // Larger pieces than libcurl's 16 KiB: a large download makes far fewer callbacks and writes.
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kReceiveBuffer);

    std::string url = request.url;
    std::string method = request.method;
    const std::string* body = request.body.empty() ? nullptr : &request.body;
    while (true) {
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        set_method(handle, method, body);
        transfer.received = 0;
        error_buffer[0] = '\0';

        const CURLcode code = curl_easy_perform(handle);
        if (transfer.stop == Transfer::Stop::Stalled) return err(std::string(kHttpStalled));
        if (transfer.stop == Transfer::Stop::Callback) return err(std::string(kHttpStopped));
        if (code == CURLE_OPERATION_TIMEDOUT) return err(std::string(kHttpTimedOut));
        if (code != CURLE_OK) {
            return err(error_buffer[0] != '\0' ? std::string(error_buffer)
                                               : std::string(curl_easy_strerror(code)));
        }
        if (!transfer.following) return transfer.head;

        char* next = nullptr;
        curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &next);
        const std::string target =
            next != nullptr ? std::string(next) : *find_header(transfer.headers, "Location");
        if (next == nullptr || !is_web_scheme(target) ||
            (download.on_redirect && !download.on_redirect(target))) {
            return err(std::string(kHttpRedirectRefused) + target);
        }
        --transfer.redirects_left;
        url = target;
        // As browsers do: a 303, and a 301 or 302 after a POST, go on as a GET without a body.
        const bool to_get = transfer.status == 303 ||
                            ((transfer.status == 301 || transfer.status == 302) && method == "POST");
        if (to_get && method != "HEAD") {
            method = "GET";
            body = nullptr;
        }
    }
}

}  // namespace

Result<HttpResponseHead> CurlHttpClient::stream(const HttpRequest& request,
                                                const HttpDownload& download) {
    return run(request, download);
}

Result<HttpResponse> CurlHttpClient::send(const HttpRequest& request) {
    HttpResponse response;
    HttpResponseHead head_seen;
    const std::uint64_t cap = request.max_body_bytes;
    const HttpDownload collect{
        .on_head =
            [&head_seen](const HttpResponseHead& head) {
                head_seen = head;
                return true;
            },
        .on_body =
            [&response, cap](std::string_view chunk) {
                if (cap == 0) {
                    response.body.append(chunk);
                    return true;
                }
                const std::uint64_t room = cap - response.body.size();
                response.body.append(chunk.substr(0, static_cast<std::size_t>(
                                                         std::min<std::uint64_t>(room, chunk.size()))));
                // Stopping here ends the transfer: the rest of the body is never read.
                response.truncated = response.body.size() >= cap;
                return !response.truncated;
            },
    };
    auto head = run(request, collect);
    if (!head && !(response.truncated && head.error() == kHttpStopped)) return err(head.error());
    if (head) head_seen = std::move(*head);
    response.status = head_seen.status;
    response.headers = std::move(head_seen.headers);
    return response;
}

}  // namespace vh::platform
