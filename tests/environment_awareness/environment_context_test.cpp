// The snapshot records, their JSON form both ways, and the no-foreground-window placeholder.

#include "environment_awareness/environment_context.hpp"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "environment_awareness/fake_snapshot_provider.hpp"
#include "environment_awareness/snapshot_provider.hpp"

namespace vh::environment_awareness {
namespace {

using ::testing::HasSubstr;

constexpr const char* kPlaceholderJson =
    R"({"active_window":{"hwnd":0,"title":"unknown","process_name":"unknown"},)"
    R"("browser":{"is_browser":false,"browser_name":null,"url":null,"title":null},)"
    R"("clipboard":{"clipboard_text":null,"selected_text":null},)"
    R"("file":{"active_folder":null,"active_file":null},)"
    R"("app":{"category":"Other","process_name":"unknown"}})";

// Every field set, an empty clipboard text and a negative handle included.
EnvironmentContext full_snapshot() {
    EnvironmentContext c;
    c.active_window = {-42, "main.rs - Code", "Code.exe"};
    c.browser = {true, "chrome.exe", "https://example.org/a?b=\"c\"", "Docs"};
    c.clipboard = {"", "selected\nlines"};
    c.file = {"/home/me", "main.rs"};
    c.app = {AppCategory::Editor, "Code.exe"};
    return c;
}

TEST(EnvironmentContext, ThePlaceholderSnapshotAndItsJson) {
    const EnvironmentContext placeholder = no_foreground_window_snapshot();
    EXPECT_EQ(placeholder.active_window, (ActiveWindowInfo{0, "unknown", "unknown"}));
    EXPECT_EQ(placeholder.app, (AppContextInfo{AppCategory::Other, "unknown"}));
    EXPECT_EQ(placeholder.browser, BrowserInfo{});
    EXPECT_EQ(placeholder.clipboard, ClipboardInfo{});
    EXPECT_EQ(placeholder.file, FileContextInfo{});
    EXPECT_EQ(dump_compact(to_json(placeholder)), kPlaceholderJson);

    PlaceholderSnapshotProvider provider;
    EXPECT_EQ(provider.capture(), placeholder);
}

TEST(EnvironmentContext, JsonKeepsFieldOrderAndTellsEmptyFromAbsent) {
    EXPECT_EQ(
        dump_compact(to_json(full_snapshot())),
        R"({"active_window":{"hwnd":-42,"title":"main.rs - Code","process_name":"Code.exe"},)"
        R"("browser":{"is_browser":true,"browser_name":"chrome.exe",)"
        R"("url":"https://example.org/a?b=\"c\"","title":"Docs"},)"
        R"("clipboard":{"clipboard_text":"","selected_text":"selected\nlines"},)"
        R"("file":{"active_folder":"/home/me","active_file":"main.rs"},)"
        R"("app":{"category":"Editor","process_name":"Code.exe"}})");
}

TEST(EnvironmentContext, TheLogFormShowsOnlyTheLengthsOfClipboardAndSelection) {
    EnvironmentContext snapshot = full_snapshot();
    EXPECT_EQ(dump_compact(to_log_json(snapshot)["clipboard"]),
              R"({"clipboard_text_length":0,"selected_text_length":14})");
    snapshot.clipboard = {"hunter2", std::nullopt};
    const std::string line = dump_compact(to_log_json(snapshot));
    EXPECT_THAT(line, ::testing::Not(HasSubstr("hunter2")));
    EXPECT_THAT(line, HasSubstr(R"("clipboard":{"clipboard_text_length":7,)"
                                R"("selected_text_length":null},"file")"));
    // Everything else is the JSON form unchanged.
    OrderedJson expected = to_json(snapshot);
    expected.erase("clipboard");
    OrderedJson logged = to_log_json(snapshot);
    logged.erase("clipboard");
    EXPECT_EQ(logged, expected);
}

TEST(EnvironmentContext, JsonReadsBackToTheSameSnapshot) {
    for (const EnvironmentContext& snapshot : {full_snapshot(), no_foreground_window_snapshot()}) {
        const auto parsed = parse_ordered_json(dump_compact(to_json(snapshot)));
        ASSERT_TRUE(parsed) << parsed.error();
        const auto read = environment_context_from_json(*parsed);
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(*read, snapshot);
    }
}

TEST(EnvironmentContext, CategoriesHaveTheirVariantNames) {
    struct Case {
        AppCategory category;
        const char* name;
    };
    const Case cases[] = {
        {AppCategory::Browser, "Browser"},
        {AppCategory::Editor, "Editor"},
        {AppCategory::Terminal, "Terminal"},
        {AppCategory::FileExplorer, "FileExplorer"},
        {AppCategory::Other, "Other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app_category_name(c.category), c.name);
        EXPECT_EQ(app_category_from_name(c.name), c.category);
        auto snapshot = full_snapshot();
        snapshot.app.category = c.category;
        EXPECT_EQ(to_json(snapshot)["app"]["category"], c.name);
        EXPECT_EQ(environment_context_from_json(to_json(snapshot))->app.category, c.category);
    }
    EXPECT_EQ(app_category_from_name("browser"), std::nullopt);
}

TEST(EnvironmentContext, MalformedJsonIsRefusedWithTheRecordsName) {
    struct Case {
        const char* name;
        const char* path;  // JSON pointer of the member to change, or "" for the whole value
        OrderedJson value;
        bool remove;
        const char* error;
    };
    const Case cases[] = {
        {"not an object", "", OrderedJson::array(), false,
         "expected struct EnvironmentContext, found array"},
        {"a record missing", "/app", nullptr, true,
         "expected struct EnvironmentContext: missing member \"app\""},
        {"a record that is no object", "/file", "x", false,
         "expected struct FileContextInfo, found string"},
        {"a handle that is no integer", "/active_window/hwnd", 1.5, false,
         "member \"hwnd\" is not"},
        {"a title missing", "/active_window/title", nullptr, true,
         "expected struct ActiveWindowInfo: missing member \"title\""},
        {"a flag that is no boolean", "/browser/is_browser", "yes", false,
         "expected struct BrowserInfo: member \"is_browser\" is not"},
        {"an optional text that is a number", "/clipboard/selected_text", 3, false,
         "expected struct ClipboardInfo: member \"selected_text\" is not"},
        {"an unknown category", "/app/category", "Game", false,
         "expected enum AppCategory, found \"Game\""},
        {"a category that is no string", "/app/category", 2, false,
         "member \"category\" is not a string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrderedJson json = to_json(full_snapshot());
        const OrderedJson::json_pointer pointer(c.path);
        if (c.remove) {
            json[pointer.parent_pointer()].erase(pointer.back());
        } else {
            json[pointer] = c.value;
        }
        const auto read = environment_context_from_json(json);
        ASSERT_FALSE(read);
        EXPECT_THAT(read.error(), HasSubstr(c.error));
    }
}

TEST(EnvironmentContext, AbsentOptionalMembersReadAsAbsent) {
    OrderedJson json = to_json(full_snapshot());
    json["browser"].erase("url");
    json["file"]["active_file"] = nullptr;
    const auto read = environment_context_from_json(json);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->browser.url, std::nullopt);
    EXPECT_EQ(read->file.active_file, std::nullopt);
    EXPECT_EQ(read->file.active_folder, "/home/me");
}

TEST(EnvironmentContext, TheFakeProviderCountsItsCaptures) {
    fake::FakeSnapshotProvider provider(full_snapshot());
    EXPECT_EQ(provider.captures(), 0);
    EXPECT_EQ(provider.capture(), full_snapshot());
    provider.set_snapshot(no_foreground_window_snapshot());
    EXPECT_EQ(provider.capture(), no_foreground_window_snapshot());
    EXPECT_EQ(provider.captures(), 2);
}

}  // namespace
}  // namespace vh::environment_awareness
