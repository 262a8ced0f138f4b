#include "platform/linux/curl_http_client.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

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
    // The Location of the 302 is not followed: exactly one request per send, all to /x.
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

}  // namespace
}  // namespace vh::platform
