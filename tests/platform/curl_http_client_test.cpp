#include "platform/linux/curl_http_client.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/closed_port.hpp"
#include "support/fake_http_server.hpp"

namespace vh::platform {
namespace {

using namespace std::chrono_literals;

class CurlHttpClientTest : public ::testing::Test {
protected:
    HttpRequest post(std::string path, std::string body) const {
        return HttpRequest{.method = "POST", .url = server.base_url() + path, .body = body};
    }

    test::FakeHttpServer server;
    CurlHttpClient client;
};

TEST_F(CurlHttpClientTest, PostsMethodPathHeadersAndBodyAsGiven) {
    server.respond(201, "created", "text/plain");
    HttpRequest request = post("/a/b?x=1", "{\"k\":\"v\"}");
    request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer k\"e\\y"}};

    const auto response = client.send(request);

    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response->status, 201);
    EXPECT_EQ(response->body, "created");
    ASSERT_EQ(server.requests().size(), 1u);
    const test::RecordedRequest seen = server.requests().front();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/a/b?x=1");
    EXPECT_EQ(seen.body, "{\"k\":\"v\"}");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_EQ(seen.header("Authorization"), "Bearer k\"e\\y");
    EXPECT_EQ(seen.header("Expect"), std::nullopt);
}

TEST_F(CurlHttpClientTest, LargeBodyIsSentWithoutWaitingForContinue) {
    const std::string body(4 * 1024 * 1024, 'x');
    const auto response = client.send(post("/big", body));

    ASSERT_TRUE(response) << response.error();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().body.size(), body.size());
    EXPECT_EQ(server.requests().front().header("Expect"), std::nullopt);
}

TEST_F(CurlHttpClientTest, ErrorAndRedirectStatusesAreResponses) {
    struct Case {
        int status;
        std::string body;
    };
    server.add_response_header("Location", "/elsewhere");
    const Case cases[] = {{401, R"({"error":{"message":"no"}})"}, {500, "<html>down</html>"},
                          {302, "moved"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        server.respond(c.status, c.body, "text/html");
        const auto response = client.send(HttpRequest{.url = server.base_url() + "/x"});
        ASSERT_TRUE(response) << response.error();
        EXPECT_EQ(response->status, c.status);
        EXPECT_EQ(response->body, c.body);
    }
    // By default the Location of the 302 is not followed: exactly one request per send, all to /x.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, "/x");
    }
}

TEST_F(CurlHttpClientTest, ResponseHeadersAreKept) {
    server.respond(200, "ok", "text/plain; charset=utf-8");
    const auto response = client.send(HttpRequest{.url = server.base_url() + "/"});

    ASSERT_TRUE(response) << response.error();
    bool found = false;
    for (const auto& [name, value] : response->headers) {
        if (name == "Content-Type") found = value == "text/plain; charset=utf-8";
    }
    EXPECT_TRUE(found);
}

TEST_F(CurlHttpClientTest, RefusedConnectionGivesLibcurlText) {
    const int port = test::closed_local_port();
    const auto response =
        client.send(HttpRequest{.url = "http://127.0.0.1:" + std::to_string(port) + "/"});

    ASSERT_FALSE(response);
    EXPECT_FALSE(response.error().empty());
    EXPECT_NE(response.error(), kHttpTimedOut);
}

TEST_F(CurlHttpClientTest, TotalLimitGivesTheTimedOutText) {
    server.set_delay(3s);
    HttpRequest request = post("/slow", "x");
    request.total_timeout = 300ms;

    const auto response = client.send(request);

    ASSERT_FALSE(response);
    EXPECT_EQ(response.error(), kHttpTimedOut);
}

TEST_F(CurlHttpClientTest, RefusesWhatItCannotSendBeforeConnecting) {
    struct Case {
        const char* name;
        HttpRequest request;
    };
    const Case cases[] = {
        {"line break in a header", {.url = server.base_url(), .headers = {{"X", "a\r\nY: b"}}}},
        {"file scheme", {.url = "file:///etc/hostname"}},
        {"not a URL", {.url = "::"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto response = client.send(c.request);
        ASSERT_FALSE(response);
        EXPECT_FALSE(response.error().empty());
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CurlHttpClientTest, StreamGivesTheHeadThenTheBodyInPieces) {
    std::string body(256 * 1024, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i % 251);
    server.respond_at("/file", {.status = 200, .body = body, .content_type = "application/x",
                                .chunk_size = 32 * 1024, .chunk_delay = 5ms});
    std::vector<std::string> order;
    std::string received;
    std::uint64_t last_progress = 0;
    const HttpDownload download{
        .on_head =
            [&](const HttpResponseHead& head) {
                order.push_back("head " + std::to_string(head.status));
                return true;
            },
        .on_body =
            [&](std::string_view chunk) {
                if (order.back() != "body") order.push_back("body");
                received.append(chunk);
                return true;
            },
        .on_progress =
            [&](std::uint64_t now, std::uint64_t expected) {
                EXPECT_GE(now, last_progress);
                EXPECT_TRUE(expected == 0 || expected == body.size());
                last_progress = now;
                return true;
            },
    };

    const auto head = client.stream(HttpRequest{.url = server.base_url() + "/file"}, download);

    ASSERT_TRUE(head) << head.error();
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->content_length, body.size());
    EXPECT_EQ(order, (std::vector<std::string>{"head 200", "body"}));
    EXPECT_EQ(received, body);
    EXPECT_LE(last_progress, body.size());
}

TEST_F(CurlHttpClientTest, ACallbackAnsweringFalseStopsTheTransfer) {
    server.respond_at("/file", {.status = 200, .body = std::string(64 * 1024, 'x'),
                                .chunk_size = 1024, .chunk_delay = 1ms});
    struct Case {
        const char* name;
        HttpDownload download;
    };
    int pieces = 0;
    const Case cases[] = {
        {"head", {.on_head = [](const HttpResponseHead&) { return false; }}},
        {"body",
         {.on_body =
              [&](std::string_view) {
                  ++pieces;
                  return false;
              }}},
        {"progress", {.on_progress = [](std::uint64_t, std::uint64_t) { return false; }}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto head = client.stream(HttpRequest{.url = server.base_url() + "/file"},
                                        c.download);
        ASSERT_FALSE(head);
        EXPECT_EQ(head.error(), kHttpStopped);
    }
    EXPECT_EQ(pieces, 1);
}

TEST_F(CurlHttpClientTest, RedirectsAreFollowedUpToTheLimitAndOnlyToWebAddresses) {
    server.respond_at("/a", {.status = 302, .body = "from a", .headers = {{"Location", "/b"}}});
    server.respond_at("/b", {.status = 301, .body = "from b",
                             .headers = {{"Location", server.base_url() + "/c"}}});
    server.respond_at("/c", {.status = 200, .body = "at c"});
    struct Case {
        int max_redirects;
        int status;
        std::string body;
    };
    const Case cases[] = {{0, 302, "from a"}, {1, 301, "from b"}, {2, 200, "at c"}, {5, 200, "at c"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max_redirects);
        const auto response = client.send(
            HttpRequest{.url = server.base_url() + "/a", .max_redirects = c.max_redirects});
        ASSERT_TRUE(response) << response.error();
        EXPECT_EQ(response->status, c.status);
        EXPECT_EQ(response->body, c.body);  // a redirect's own body is never given
    }

    std::vector<std::string> asked;
    const HttpDownload refuse_c{.on_redirect = [&](std::string_view url) {
        asked.emplace_back(url);
        return !url.ends_with("/c");
    }};
    const auto refused =
        client.stream(HttpRequest{.url = server.base_url() + "/a", .max_redirects = 5}, refuse_c);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), std::string(kHttpRedirectRefused) + server.base_url() + "/c");
    EXPECT_EQ(asked, (std::vector<std::string>{server.base_url() + "/b", server.base_url() + "/c"}));

    server.respond_at("/ftp", {.status = 302, .headers = {{"Location", "ftp://127.0.0.1/f"}}});
    const auto ftp =
        client.send(HttpRequest{.url = server.base_url() + "/ftp", .max_redirects = 5});
    ASSERT_FALSE(ftp);
    EXPECT_EQ(ftp.error(), std::string(kHttpRedirectRefused) + "ftp://127.0.0.1/f");
}

TEST_F(CurlHttpClientTest, ABodyCapKeepsTheFirstBytesAndEndsTheTransfer) {
    const std::string body(1 << 20, 'x');
    server.respond(200, body + "tail", "text/plain");
    struct Case {
        std::uint64_t cap;
        std::size_t kept;
        bool truncated;
    };
    const Case cases[] = {
        {0, body.size() + 4, false},
        {10, 10, true},
        {body.size() + 2, body.size() + 2, true},
        {body.size() + 100, body.size() + 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cap);
        const auto response =
            client.send(HttpRequest{.url = server.base_url() + "/big", .max_body_bytes = c.cap});
        ASSERT_TRUE(response) << response.error();
        EXPECT_EQ(response->status, 200);
        EXPECT_EQ(response->body, (body + "tail").substr(0, c.kept));
        EXPECT_EQ(response->truncated, c.truncated);
        EXPECT_FALSE(response->headers.empty());
    }
}

TEST_F(CurlHttpClientTest, ASeeOtherAfterAPostGoesOnAsAGet) {
    server.respond_at("/form", {.status = 303, .headers = {{"Location", "/done"}}});
    server.respond_at("/done", {.status = 200, .body = "done"});
    HttpRequest request = post("/form", "a=1");
    request.max_redirects = 1;
    const auto response = client.send(request);
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response->body, "done");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].path, "/done");
    EXPECT_EQ(requests[1].body, "");
}

TEST_F(CurlHttpClientTest, TooFewBytesWithinTheStallWindowEndTheTransfer) {
    server.respond_at("/slow", {.status = 200, .body = std::string(4096, 's'), .chunk_size = 10,
                                .chunk_delay = 100ms});
    HttpRequest request{.url = server.base_url() + "/slow"};
    request.stall_bytes = 1024;
    request.stall_window = 300ms;
    const auto response = client.send(request);
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error(), kHttpStalled);

    // Enough bytes within each window: the same pace passes a smaller limit.
    server.respond_at("/slow", {.status = 200, .body = std::string(100, 's'), .chunk_size = 10,
                                .chunk_delay = 100ms});
    request.stall_bytes = 10;
    request.stall_window = 500ms;
    const auto passed = client.send(request);
    ASSERT_TRUE(passed) << passed.error();
    EXPECT_EQ(passed->body.size(), 100u);
}

}  // namespace
}  // namespace vh::platform
