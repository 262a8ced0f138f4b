#include "environment_awareness/browser_context_engine.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/store_fixture.hpp"
#include "environment_awareness/browser_text.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/linux/curl_http_client.hpp"
#include "support/fake_http_server.hpp"
#include "support/fake_language_model.hpp"
#include "vision/fake_screen_text_provider.hpp"

namespace vh::environment_awareness::browser_context_engine {
namespace {

const std::string kPage = "<html><body><h1>Hi</h1>\n<p>there   now</p></body></html>";

// The engine over a local test server, a scripted screen and model, and a store.
class PageSummaryTest : public ::testing::Test {
protected:
    PageSummaryTest() {
        fakes.http_client = std::make_shared<platform::CurlHttpClient>();
        server.respond_at("/page", {.body = kPage, .content_type = "text/html"});
        server.respond_at("/missing", {.status = 404, .body = kPage, .content_type = "text/html"});
        server.respond_at("/r", {.status = 302, .headers = {{"Location", "/page"}}});
        for (int i = 0; i < 6; ++i) {
            server.respond_at("/loop" + std::to_string(i),
                              {.status = 302,
                               .headers = {{"Location", "/loop" + std::to_string(i + 1)}}});
        }
        server.respond_at("/loop6", {.body = kPage, .content_type = "text/html"});
    }

    std::string address(const std::string& path) const { return server.base_url() + path; }

    Result<std::string> summarize(std::optional<std::string> url) {
        const BrowserContextEngine engine(
            BrowserContextServices{fakes.platform(), screen, models});
        return engine.summarize_current_page(db, std::move(url));
    }

    // "ok: " and the summary, or "fail: " and the error.
    std::string summary_of(std::optional<std::string> url) {
        const auto summary = summarize(std::move(url));
        return summary ? "ok: " + *summary : "fail: " + summary.error();
    }
    static std::string ok(const std::string& summary) { return "ok: " + summary; }

    void store_key() { ASSERT_TRUE((*db->lock())->set_setting("groq_api_key", "k")); }

    test::FakeHttpServer server;
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    std::shared_ptr<vision::fake::FakeScreenTextProvider> screen =
        std::make_shared<vision::fake::FakeScreenTextProvider>("On screen");
    std::shared_ptr<test::FakeLanguageModelFactory> models =
        std::make_shared<test::FakeLanguageModelFactory>();
    test::TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());
};

TEST_F(PageSummaryTest, WithoutAKeyThePageTextIsExcerpted) {
    EXPECT_EQ(summary_of(address("/page")),
              ok(
                  "Browser Intelligence: Extracted page content (first 300 characters):\n\nHi "
                  "there now\n\n(Configure Groq API key in settings for a natural summary)"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("User-Agent"),
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36");
    EXPECT_EQ(screen->reads(), 0);
    EXPECT_TRUE(models->settings().empty());
}

TEST_F(PageSummaryTest, WithAKeyTheModelSummarisesThePage) {
    store_key();
    models->model().push_reply("Sum.");
    EXPECT_EQ(summary_of(address("/page")), ok("Sum."));
    EXPECT_EQ(models->model().prompts(), std::vector<std::string>{summary_prompt("Hi there now")});
    ASSERT_EQ(models->settings().size(), 1U);
    EXPECT_EQ(models->settings()[0].api_key, "k");

    models->model().push_error("no \"route\"");
    EXPECT_EQ(summarize(address("/page")).error(),
              "Failed to query Groq reasoning model: \"no \\\"route\\\"\"");
}

TEST_F(PageSummaryTest, OnlyATwoHundredAnswerWithinFiveRedirectsIsThePage) {
    struct Case {
        std::string path;
        std::string summarised;
    };
    const Case cases[] = {
        {"/missing", "On screen"},
        {"/r", "Hi there now"},
        {"/loop1", "Hi there now"},  // five redirects to /loop6
        {"/loop0", "On screen"},     // six
    };
    for (const Case& c : cases) {
        EXPECT_EQ(summary_of(address(c.path)), ok(page_excerpt(c.summarised)))
            << c.path;
    }
}

TEST_F(PageSummaryTest, OtherAddressesAreNeverFetched) {
    screen->set_text("S");
    const std::optional<std::string> addresses[] = {
        "HTTP://127.0.0.1:" + std::to_string(server.port()) + "/page", "file:///etc/hostname",
        "http:", "", std::nullopt};
    for (const auto& url : addresses) {
        EXPECT_EQ(summary_of(url), ok(page_excerpt("S"))) << url.value_or("none");
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(PageSummaryTest, NoPageAndABlankScreenFail) {
    screen->set_text("  \n");
    for (const std::optional<std::string>& url :
         {std::optional<std::string>(address("/missing")), std::optional<std::string>()}) {
        EXPECT_EQ(summarize(url).error(),
                  "I was unable to retrieve the page content or detect text on the screen to "
                  "summarize.");
    }
}

TEST_F(PageSummaryTest, TheScreenTextIsCutAtThreeHundredCharacters) {
    std::string text;
    for (int i = 0; i < 250; ++i) text += "\u00E9\U0001F600ab";
    screen->set_text(text);
    const auto summary = summarize(std::nullopt);
    ASSERT_TRUE(summary);
    std::string first;
    for (int i = 0; i < 75; ++i) first += "\u00E9\U0001F600ab";
    EXPECT_EQ(*summary, page_excerpt(first));
    EXPECT_NE(summary->find(first + "\n\n("), std::string::npos);
}

TEST_F(PageSummaryTest, OnlyTheFirstTwoMebibytesOfAPageAreRead) {
    // Read whole, the one tag would vanish and leave "Tail"; cut, its "<" has no ">".
    server.respond_at("/big", {.body = "<" + std::string(3 << 20, 'a') + ">Tail",
                               .content_type = "text/html"});
    EXPECT_EQ(summary_of(address("/big")),
              ok(page_excerpt("<" + std::string(299, 'a'))));
}

TEST_F(PageSummaryTest, TheContentTypeCharsetDecodesThePage) {
    server.respond_at("/latin", {.body = "<p>caf\xE9</p>",
                                 .content_type = "text/html; charset=ISO-8859-1"});
    server.respond_at("/raw", {.body = "<p>caf\xE9</p>", .content_type = "text/html"});
    EXPECT_EQ(summary_of(address("/latin")), ok(page_excerpt("caf\u00E9")));
    EXPECT_EQ(summary_of(address("/raw")), ok(page_excerpt("caf\uFFFD")));
}

TEST_F(PageSummaryTest, APoisonedStoreOrAKeyOnlyInTheEnvironmentGivesTheExcerpt) {
    fakes.env->set("GROQ_API_KEY", "from-env");
    EXPECT_EQ(summary_of(address("/page")), ok(page_excerpt("Hi there now")));
    store_key();
    db->poison_for_test();
    EXPECT_EQ(summary_of(address("/page")), ok(page_excerpt("Hi there now")));
    EXPECT_TRUE(models->settings().empty());
    EXPECT_TRUE(models->model().prompts().empty());
}

}  // namespace
}  // namespace vh::environment_awareness::browser_context_engine
