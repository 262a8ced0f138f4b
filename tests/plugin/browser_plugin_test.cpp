// The browser plug-in: the video-site search address, its encoding, and the tab cleaner.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "plugin/built_ins.hpp"
#include "plugin/video_site.hpp"

namespace vh::plugin {
namespace {

using Args = std::map<std::string, std::string>;

constexpr std::string_view kSearchPrefix = "https://www.youtube.com/results?search_query=";

ActionRequest request_for(std::string action_id, Args args = {}) {
    ActionRequest request;
    request.action_id = std::move(action_id);
    request.args = std::move(args);
    return request;
}

// A browser plug-in whose opener records the addresses and fails with `opener_error` if set.
struct RecordingBrowser {
    explicit RecordingBrowser(std::optional<std::string> opener_error = std::nullopt,
                              TabCleaner cleaner = default_tab_cleaner()) {
        BrowserServices services;
        services.open_website = [this, opener_error](std::string_view target) -> Result<void> {
            opened.emplace_back(target);
            if (opener_error) return err(*opener_error);
            return ok();
        };
        services.close_duplicate_tabs = std::move(cleaner);
        plugin = make_browser_plugin(std::move(services));
    }

    std::vector<std::string> opened;
    SharedPlugin plugin;
};

TEST(BrowserPlugin, SearchOpensTheVideoSearchPageForTheFirstPresentTerm) {
    struct Case {
        const char* name;
        Args args;
        std::optional<std::string> opener_error;
        std::optional<std::string> encoded;  // none: nothing opened
        ActionResponse response;
    };
    const Case cases[] = {
        {"three words",
         {{"query", "lo fi beats"}},
         {},
         "lo+fi+beats",
         ActionResponse::succeeded("Searching YouTube for 'lo fi beats'")},
        {"query before target",
         {{"query", "jazz"}, {"target", "rock"}},
         {},
         "jazz",
         ActionResponse::succeeded("Searching YouTube for 'jazz'")},
        {"target before suffix",
         {{"target", "rock"}, {"suffix", "pop"}},
         {},
         "rock",
         ActionResponse::succeeded("Searching YouTube for 'rock'")},
        {"suffix alone",
         {{"suffix", "pop"}},
         {},
         "pop",
         ActionResponse::succeeded("Searching YouTube for 'pop'")},
        {"empty query wins",
         {{"query", ""}, {"target", "rock"}},
         {},
         std::nullopt,
         ActionResponse::failed("Missing search query")},
        {"no term", {}, {}, std::nullopt, ActionResponse::failed("Missing search query")},
        {"other keys only",
         {{"url", "x"}},
         {},
         std::nullopt,
         ActionResponse::failed("Missing search query")},
        {"opener fails",
         {{"query", "x"}},
         "no opener",
         "x",
         ActionResponse::failed("Failed to search YouTube: no opener")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingBrowser browser(c.opener_error);
        EXPECT_EQ(browser.plugin->execute(request_for("search_youtube", c.args)), c.response);
        if (c.encoded) {
            EXPECT_EQ(browser.opened,
                      std::vector<std::string>{std::string(kSearchPrefix) + *c.encoded});
        } else {
            EXPECT_TRUE(browser.opened.empty());
        }
    }
}

TEST(BrowserPlugin, SearchTermEncoding) {
    struct Case {
        std::string term;
        std::string encoded;
    };
    const Case cases[] = {
        {"a-b.c_d~e", "a-b.c_d~e"},
        {"AZaz09", "AZaz09"},
        {"c++ tutorial", "c%2B%2B+tutorial"},
        {"rock & roll", "rock+%26+roll"},
        {"50%/a?b=c#d", "50%25%2Fa%3Fb%3Dc%23d"},
        {"  x", "++x"},
        {"\t", "%09"},
        {"\n\r", "%0A%0D"},
        {"caf\u00e9", "caf%C3%A9"},
        {"\u65e5\u672c", "%E6%97%A5%E6%9C%AC"},
        {"\U0001F3B5", "%F0%9F%8E%B5"},
        {"\u00a0", "%C2%A0"},  // only U+0020 is a blank
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encode_search_term(c.term), c.encoded) << c.term;
        EXPECT_EQ(video_search_url(c.term), std::string(kSearchPrefix) + c.encoded) << c.term;
    }
    EXPECT_EQ(kVideoHost, "www.youtube.com");
}

TEST(BrowserPlugin, CloseDuplicateTabsAnswersTheCleanersReportUnchanged) {
    const std::string report = "Closed 2 duplicate tabs: \"News\", \"Mail\"";
    RecordingBrowser cleaning(std::nullopt, [&]() -> Result<std::string> { return report; });
    EXPECT_EQ(cleaning.plugin->execute(request_for("close_duplicate_tabs")),
              ActionResponse::succeeded(report));
    EXPECT_TRUE(cleaning.opened.empty());

    RecordingBrowser unavailable;  // the default cleaner
    const ActionResponse answer = unavailable.plugin->execute(request_for("close_duplicate_tabs"));
    EXPECT_FALSE(answer.success);
    EXPECT_EQ(answer.error, "closing duplicate browser tabs is not available yet");
}

TEST(BrowserPlugin, WithoutADesktopTheOpenerRefuses) {
    auto opened = default_website_opener()("https://example.org");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "no desktop is bound to open websites on");
    const ActionResponse answer =
        make_browser_plugin()->execute(request_for("search_youtube", {{"query", "x"}}));
    EXPECT_EQ(answer, ActionResponse::failed(
                          "Failed to search YouTube: no desktop is bound to open websites on"));
}

}  // namespace
}  // namespace vh::plugin
