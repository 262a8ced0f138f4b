#include "action_bus/browser_control_handler.hpp"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/store_fixture.hpp"
#include "environment_awareness/browser_text.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/linux/curl_http_client.hpp"
#include "platform/linux/process_runner.hpp"
#include "support/browser_history_files.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_http_server.hpp"
#include "support/fake_language_model.hpp"
#include "support/fake_program.hpp"
#include "support/recording_app.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "vision/fake_screen_text_provider.hpp"

namespace vh::action_bus {
namespace {

namespace browser = environment_awareness::browser_context_engine;
using platform::fake::LaunchCall;
using namespace std::chrono_literals;

constexpr const char* kWebSearch = "https://www.google.com/search?q=";

class BrowserHandlerTest : public ::testing::Test {
protected:
    BrowserHandlerTest() {
        fakes.env->set("HOME", home.path().string());
        fakes.http_client = std::make_shared<platform::CurlHttpClient>();
    }

    BrowserControlHandler make_handler() {
        platform::Platform platform = fakes.platform();
        platform.process_runner = std::make_shared<platform::LinuxProcessRunner>();
        auto engine = std::make_shared<const browser::BrowserContextEngine>(
            browser::BrowserContextServices{platform, screen, models});
        return BrowserControlHandler(db, conversation, engine, make_category_services(platform));
    }

    ActionResponse run(std::string action_id, std::map<std::string, std::string> args = {},
                       std::string category = "browser") {
        const ActionRequest request{ActionType::BrowserControl, std::move(category),
                                    std::move(action_id), std::move(args), {}, {}};
        BrowserControlHandler handler = make_handler();
        const auto result = handler.execute(request, app.handle());
        EXPECT_TRUE(result.is_ready());
        return result.wait();
    }

    // What the launcher was asked to open since the last call.
    std::vector<std::string> opened() {
        std::vector<std::string> targets;
        for (const LaunchCall& call : fakes.launcher->calls()) {
            if (call.kind == LaunchCall::Kind::Open) targets.push_back(call.argument);
        }
        std::vector<std::string> fresh(targets.begin() + static_cast<std::ptrdiff_t>(seen_opens),
                                       targets.end());
        seen_opens = targets.size();
        return fresh;
    }

    void set_context(std::optional<std::string> conversation_context::ConversationContext::*field,
                     std::string value) {
        (**conversation->lock()).*field = std::move(value);
    }

    test::TempDir home{"vh-browser-handler-"};
    test::TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());
    // History copies go here (after the store is made elsewhere), so what they leave shows.
    test::TempDir tmp{"vh-browser-handler-tmp-"};
    test::ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
    test::DiagCapture capture;
    test::RecordingApp app;
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    SharedConversation conversation =
        std::make_shared<Guarded<conversation_context::ConversationContext>>();
    std::shared_ptr<vision::fake::FakeScreenTextProvider> screen =
        std::make_shared<vision::fake::FakeScreenTextProvider>("Screen words");
    std::shared_ptr<test::FakeLanguageModelFactory> models =
        std::make_shared<test::FakeLanguageModelFactory>();
    std::size_t seen_opens = 0;
};

TEST_F(BrowserHandlerTest, WebSearchNamesTheLastApplicationAndOpensTheEncodedSearch) {
    EXPECT_EQ(run("search_web", {{"query", "rust ownership"}}),
              ActionResponse::succeeded("Searching 'rust ownership' in default browser"));
    EXPECT_EQ(opened(), std::vector<std::string>{std::string(kWebSearch) + "rust+ownership"});

    set_context(&conversation_context::ConversationContext::last_app, "chromium");
    EXPECT_EQ(run("search_web", {{"query", "c++ & go"}}),
              ActionResponse::succeeded("Searching 'c++ & go' in chromium"));
    EXPECT_EQ(opened(), std::vector<std::string>{std::string(kWebSearch) + "c%2B%2B+%26+go"});

    conversation->poison_for_test();
    EXPECT_EQ(run("search_web"), ActionResponse::succeeded("Searching '' in default browser"));
    EXPECT_EQ(opened(), std::vector<std::string>{kWebSearch});

    fakes.launcher->fail("No such file or directory (os error 2)");
    EXPECT_EQ(run("search_web", {{"query", "x"}}),
              ActionResponse::failed("Failed to search: No such file or directory (os error 2)"));
}

TEST_F(BrowserHandlerTest, WebSearchNamesTheLearnedBrowserRatherThanTheLastApplication) {
    set_context(&conversation_context::ConversationContext::last_app, "chrome");
    ASSERT_TRUE((*db->lock())->record_learned_pattern("preferred_app", "browser", "Firefox"));
    EXPECT_EQ(run("search_web", {{"query", "cats"}}),
              ActionResponse::succeeded("Searching 'cats' in firefox"));
}

TEST_F(BrowserHandlerTest, OpenWebsiteNeedsAUrlAndResolvesSiteNames) {
    EXPECT_EQ(run("open_website"), ActionResponse::failed("Missing url argument"));
    EXPECT_EQ(run("open_website", {{"url", ""}}), ActionResponse::failed("Missing url argument"));
    EXPECT_TRUE(opened().empty());

    EXPECT_EQ(run("open_website", {{"url", "github"}}),
              ActionResponse::succeeded("Opened browser tab to github"));
    EXPECT_EQ(opened(), std::vector<std::string>{"https://github.com"});

    fakes.launcher->fail("refused");
    EXPECT_EQ(run("open_website", {{"url", "github"}}),
              ActionResponse::failed("Failed to open website: refused"));
}

TEST_F(BrowserHandlerTest, VideoSearchOpensTheResultsPage) {
    struct Case {
        std::map<std::string, std::string> args;
        std::string reply;
        std::string address;
    };
    const std::string results = "https://www.youtube.com/results?search_query=";
    const Case cases[] = {
        {{{"query", "rust ownership rules"}}, "Searching YouTube for 'rust ownership rules'",
         results + "rust+ownership+rules"},
        {{{"query", ""}}, "Searching YouTube for ''", results},
        {{}, "Searching YouTube for 'coding tutorials'", results + "coding+tutorials"},
        {{{"query", "a&b=c"}}, "Searching YouTube for 'a&b=c'", results + "a%26b%3Dc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run("search_youtube", c.args), ActionResponse::succeeded(c.reply));
        EXPECT_EQ(opened(), std::vector<std::string>{c.address});
    }
    fakes.launcher->fail("refused");
    EXPECT_EQ(run("search_youtube", {{"query", "x"}}),
              ActionResponse::failed("Failed to search YouTube: refused"));
}

TEST_F(BrowserHandlerTest, YesterdaysArticleOpensTheChosenHistoryEntry) {
    EXPECT_EQ(run("yesterday_article"),
              ActionResponse::failed("No browser history entries found from yesterday."));
    const auto now = platform::fake::FakeClock::kStartSystemTime;
    test::write_chromium_history(home / ".config/google-chrome/Default/History",
                                 {{"https://a/x", "Home", test::chromium_time(now - 1h)},
                                  {"https://b/news/1", "B", test::chromium_time(now - 2h)}});
    EXPECT_EQ(run("yesterday_article"),
              ActionResponse::succeeded("Opening yesterday's article: https://b/news/1"));
    EXPECT_EQ(opened(), std::vector<std::string>{"https://b/news/1"});
    EXPECT_TRUE(test::list_tree(tmp.path()).empty());
}

TEST_F(BrowserHandlerTest, TheTabCleanersSentencesAreSuccesses) {
    fakes.apps->script_running({true});
    EXPECT_EQ(run("close_duplicate_tabs"),
              ActionResponse::succeeded("No duplicate tabs were found or unable to clean tabs."));

    const auto program = test::make_fake_program(home.path(), "powershell", {.exit_code = 1});
    fakes.env->set("PATH", program.bin_dir().string());
    fakes.env->set("VH_POWERSHELL", "1");
    EXPECT_EQ(run("close_duplicate_tabs"),
              ActionResponse::succeeded("Failed to execute tab cleaner script."));
    EXPECT_TRUE(program.was_run());
    EXPECT_TRUE(opened().empty());
}

TEST_F(BrowserHandlerTest, SummarizePageTakesTheArgumentOverTheContext) {
    test::FakeHttpServer server;
    server.respond_at("/page", {.body = "<p>Page words</p>", .content_type = "text/html"});
    set_context(&conversation_context::ConversationContext::current_url,
                server.base_url() + "/page");

    const auto summary = [this](std::string text) {
        return ActionResponse::succeeded(browser::page_excerpt(text));
    };
    EXPECT_EQ(run("summarize_page", {{"url", ""}}), summary("Screen words"));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(run("summarize_page"), summary("Page words"));
    EXPECT_EQ(server.requests().size(), 1U);

    // A poisoned store reads as no key; a poisoned context as no address.
    ASSERT_TRUE((*db->lock())->set_setting("groq_api_key", "k"));
    db->poison_for_test();
    conversation->poison_for_test();
    EXPECT_EQ(run("summarize_page"), summary("Screen words"));
    EXPECT_TRUE(models->settings().empty());

    screen->set_text(" ");
    EXPECT_EQ(run("summarize_page"),
              ActionResponse::failed("I was unable to retrieve the page content or detect text "
                                     "on the screen to summarize."));
}

TEST_F(BrowserHandlerTest, OtherVerbsGoToTheExecutorsUnchanged) {
    EXPECT_EQ(run("Search_Web", {{"query", "x"}}),
              ActionResponse::failed("Unsupported browser action: Search_Web"));
    EXPECT_TRUE(opened().empty());
}

TEST_F(BrowserHandlerTest, EveryVerbIsCancelledBeforeItActs) {
    std::stop_source stop;
    stop.request_stop();
    const StopTokenScope scope(stop.get_token());
    test::FakeHttpServer server;
    const auto now = platform::fake::FakeClock::kStartSystemTime;
    test::write_chromium_history(home / ".config/google-chrome/Default/History",
                                 {{"https://a/x", "Home", test::chromium_time(now - 1h)}});
    const std::pair<std::string, std::map<std::string, std::string>> requests[] = {
        {"search_web", {{"query", "x"}}},
        {"open_website", {{"url", "github"}}},
        {"search_youtube", {{"query", "x"}}},
        {"yesterday_article", {}},
        {"close_duplicate_tabs", {}},
        {"summarize_page", {{"url", server.base_url() + "/page"}}},
    };
    for (const auto& [verb, args] : requests) {
        EXPECT_EQ(run(verb, args), ActionResponse::failed("Action cancelled")) << verb;
    }
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(screen->reads(), 0);
}

}  // namespace
}  // namespace vh::action_bus
