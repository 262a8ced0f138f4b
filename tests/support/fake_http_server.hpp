#pragma once
// A real HTTP/1.1 server on 127.0.0.1 (a free port), for tests of code that speaks HTTP. It
// records every request and answers each with the canned answer of its path (or the default
// one), after the canned delay, then closes the connection. A body may be paced: sent in
// chunks with a pause between them. Requests are served concurrently on one I/O thread; a body
// is sent from the server's one copy, so large bodies cost no memory per request.

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vh::test {

struct RecordedRequest {
    std::string method;
    std::string path;                                          // the request target as sent
    std::vector<std::pair<std::string, std::string>> headers;  // name, value; in order
    std::string body;

    // The first header of that name (case ignored), if any.
    std::optional<std::string> header(std::string_view name) const;
};

class FakeHttpServer {
public:
    // Listens before it returns; a server that cannot start throws, failing the test.
    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>".
    std::string base_url() const;

    // The answer to every later request (default: 200, "{}", application/json).
    void respond(int status, std::string body, std::string content_type = "application/json");
    // An extra header sent with every later answer (for example a Location).
    void add_response_header(std::string name, std::string value);
    // How long the server waits before answering; a pending answer is dropped when the server
    // stops.
    void set_delay(std::chrono::milliseconds delay);

    struct Canned;
    // The answer to later requests whose target is exactly `path` ("/models/a.bin"); other
    // paths keep the default answer.
    void respond_at(std::string path, Canned answer);

    std::vector<RecordedRequest> requests() const;

    struct Canned {
        int status = 200;
        std::string body = "{}";
        std::string content_type = "application/json";
        std::chrono::milliseconds delay{0};
        std::vector<std::pair<std::string, std::string>> headers{};
        // Pacing: the body goes in pieces of chunk_size bytes with chunk_delay between them;
        // 0 sends it at once.
        std::size_t chunk_size = 0;
        std::chrono::milliseconds chunk_delay{0};
        // Without a Content-Length the body ends when the connection closes.
        bool send_length = true;
    };

private:
    struct Io;
    class Connection;

    void accept_next();
    void record(RecordedRequest request);
    std::shared_ptr<const Canned> canned_for(const std::string& path) const;

    std::unique_ptr<Io> io_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::shared_ptr<const Canned> canned_;
    std::vector<std::pair<std::string, std::shared_ptr<const Canned>>> by_path_;
    std::vector<RecordedRequest> requests_;
};

}  // namespace vh::test
