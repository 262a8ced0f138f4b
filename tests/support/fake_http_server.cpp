#include "support/fake_http_server.hpp"

#include <algorithm>
#include <asio.hpp>
#include <cctype>
#include <charconv>
#include <istream>
#include <stdexcept>

namespace vh::test {
namespace {

using asio::ip::tcp;

bool same_name(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The request line and header lines of `head` (everything before the blank line).
RecordedRequest parse_head(std::string_view head) {
    RecordedRequest request;
    bool first = true;
    while (!head.empty()) {
        const auto end = head.find("\r\n");
        const std::string_view line = head.substr(0, end);
        head.remove_prefix(end == std::string_view::npos ? head.size() : end + 2);
        if (first) {
            first = false;
            const auto space = line.find(' ');
            const auto second = line.find(' ', space + 1);
            request.method = std::string(line.substr(0, space));
            request.path = std::string(line.substr(space + 1, second - space - 1));
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            request.headers.emplace_back(std::string(line.substr(0, colon)),
                                         std::string(trim(line.substr(colon + 1))));
        }
    }
    return request;
}

std::size_t content_length(const RecordedRequest& request) {
    const auto value = request.header("Content-Length");
    std::size_t length = 0;
    if (value) std::from_chars(value->data(), value->data() + value->size(), length);
    return length;
}

std::string reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 401: return "Unauthorized";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (same_name(key, name)) return value;
    }
    return std::nullopt;
}

struct FakeHttpServer::Io {
    asio::io_context context;
    tcp::acceptor acceptor{context};
};

// One request and its answer; keeps itself alive through its pending operations.
class FakeHttpServer::Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(FakeHttpServer& server, tcp::socket socket)
        : server_(server), socket_(std::move(socket)), timer_(socket_.get_executor()) {}

    void start() {
        auto self = shared_from_this();
        asio::async_read_until(socket_, buffer_, "\r\n\r\n",
                               [self](const asio::error_code& error, std::size_t head_size) {
                                   if (!error) self->read_body(head_size);
                               });
    }

private:
    void read_body(std::size_t head_size) {
        const auto data = buffer_.data();
        const std::string received(asio::buffers_begin(data), asio::buffers_end(data));
        request_ = parse_head(std::string_view(received).substr(0, head_size - 2));
        request_.body = received.substr(head_size);
        buffer_.consume(buffer_.size());
        const std::size_t wanted = content_length(request_);
        if (request_.body.size() >= wanted) {
            answer();
            return;
        }
        auto self = shared_from_this();
        asio::async_read(socket_, buffer_, asio::transfer_exactly(wanted - request_.body.size()),
                         [self](const asio::error_code& error, std::size_t) {
                             if (error) return;
                             const auto rest = self->buffer_.data();
                             self->request_.body.append(asio::buffers_begin(rest),
                                                        asio::buffers_end(rest));
                             self->answer();
                         });
    }

    void answer() {
        server_.record(request_);
        canned_ = server_.canned_for(request_.path);
        const Canned& canned = *canned_;
        head_ = "HTTP/1.1 " + std::to_string(canned.status) + " " + reason(canned.status) +
                "\r\nContent-Type: " + canned.content_type + "\r\n";
        if (canned.send_length) {
            head_ += "Content-Length: " + std::to_string(canned.body.size()) + "\r\n";
        }
        head_ += "Connection: close\r\n";
        for (const auto& [name, value] : canned.headers) head_ += name + ": " + value + "\r\n";
        head_ += "\r\n";
        timer_.expires_after(canned.delay);
        auto self = shared_from_this();
        timer_.async_wait([self](const asio::error_code& error) {
            if (error) return;
            asio::async_write(self->socket_, asio::buffer(self->head_),
                              [self](const asio::error_code& failed, std::size_t) {
                                  if (failed) return;
                                  self->send_body(0);
                              });
        });
    }

    // Sends the body from `offset` on, one paced piece at a time, then closes.
    void send_body(std::size_t offset) {
        const Canned& canned = *canned_;
        if (offset >= canned.body.size()) {
            asio::error_code ignored;
            socket_.shutdown(tcp::socket::shutdown_both, ignored);
            return;
        }
        const std::size_t piece = canned.chunk_size == 0
                                      ? canned.body.size() - offset
                                      : std::min(canned.chunk_size, canned.body.size() - offset);
        auto self = shared_from_this();
        asio::async_write(
            socket_, asio::buffer(canned.body.data() + offset, piece),
            [self, next = offset + piece](const asio::error_code& failed, std::size_t) {
                if (failed) return;
                const Canned& paced = *self->canned_;
                if (paced.chunk_delay.count() == 0 || next >= paced.body.size()) {
                    self->send_body(next);
                    return;
                }
                self->timer_.expires_after(paced.chunk_delay);
                self->timer_.async_wait([self, next](const asio::error_code& error) {
                    if (!error) self->send_body(next);
                });
            });
    }

    FakeHttpServer& server_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    asio::streambuf buffer_;
    RecordedRequest request_;
    std::shared_ptr<const Canned> canned_;
    std::string head_;
};

FakeHttpServer::FakeHttpServer()
    : io_(std::make_unique<Io>()), canned_(std::make_shared<const Canned>()) {
    asio::error_code error;
    const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), 0);
    io_->acceptor.open(endpoint.protocol(), error);
    if (!error) io_->acceptor.bind(endpoint, error);
    if (!error) io_->acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) throw std::runtime_error("the fake HTTP server cannot listen: " + error.message());
    port_ = io_->acceptor.local_endpoint().port();
    accept_next();
    thread_ = std::thread([this] { io_->context.run(); });
}

FakeHttpServer::~FakeHttpServer() {
    io_->context.stop();
    if (thread_.joinable()) thread_.join();
}

void FakeHttpServer::accept_next() {
    io_->acceptor.async_accept([this](const asio::error_code& error, tcp::socket socket) {
        if (error) return;
        std::make_shared<Connection>(*this, std::move(socket))->start();
        accept_next();
    });
}

std::string FakeHttpServer::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void FakeHttpServer::respond(int status, std::string body, std::string content_type) {
    const std::lock_guard lock(mutex_);
    auto changed = std::make_shared<Canned>(*canned_);
    changed->status = status;
    changed->body = std::move(body);
    changed->content_type = std::move(content_type);
    canned_ = std::move(changed);
}

void FakeHttpServer::add_response_header(std::string name, std::string value) {
    const std::lock_guard lock(mutex_);
    auto changed = std::make_shared<Canned>(*canned_);
    changed->headers.emplace_back(std::move(name), std::move(value));
    canned_ = std::move(changed);
}

void FakeHttpServer::set_delay(std::chrono::milliseconds delay) {
    const std::lock_guard lock(mutex_);
    auto changed = std::make_shared<Canned>(*canned_);
    changed->delay = delay;
    canned_ = std::move(changed);
}

void FakeHttpServer::respond_at(std::string path, Canned answer) {
    auto shared = std::make_shared<const Canned>(std::move(answer));
    const std::lock_guard lock(mutex_);
    for (auto& [known, canned] : by_path_) {
        if (known == path) {
            canned = std::move(shared);
            return;
        }
    }
    by_path_.emplace_back(std::move(path), std::move(shared));
}

std::vector<RecordedRequest> FakeHttpServer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void FakeHttpServer::record(RecordedRequest request) {
    const std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
}

std::shared_ptr<const FakeHttpServer::Canned> FakeHttpServer::canned_for(
    const std::string& path) const {
    const std::lock_guard lock(mutex_);
    for (const auto& [known, canned] : by_path_) {
        if (known == path) return canned;
    }
    return canned_;
}

}  // namespace vh::test
