#include "environment_awareness/browser_context_engine.hpp"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "environment_awareness/browser_text.hpp"
#include "environment_awareness/history_copy.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/browser_history_files.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace vh::environment_awareness::browser_context_engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ChromiumRow;
using test::FirefoxPlace;
using test::write_chromium_history;
using test::write_firefox_places;

// The fake clock's wall time, 2024-01-01 00:00:00 UTC.
const test::WallTime kNow = platform::fake::FakeClock::kStartSystemTime;

// A home folder with a config folder under it, TMPDIR pointed at a folder of its own (checked
// empty after every read), and an engine over a fake platform at a fixed wall time.
class BrowserHistoryTest : public ::testing::Test {
protected:
    BrowserHistoryTest() {
        fakes.env->set("HOME", home.path().string());
        fakes.env->set("XDG_CONFIG_HOME", (home / "config").string());
    }
    ~BrowserHistoryTest() override { EXPECT_TRUE(test::list_tree(tmp.path()).empty()); }

    fs::path config(const fs::path& relative) const { return home / "config" / relative; }
    fs::path profile(const std::string& name) const { return home / ".mozilla/firefox" / name; }

    std::vector<HistoryEntry> history() const {
        auto entries = engine.get_yesterday_history();
        EXPECT_TRUE(test::list_tree(tmp.path()).empty());
        return entries;
    }

    test::TempDir home{"vh-browser-home-"};
    test::TempDir tmp{"vh-browser-tmp-"};
    test::ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    BrowserContextEngine engine{BrowserContextServices{fakes.platform(), nullptr, nullptr}};
};

std::vector<std::string> urls_of(const std::vector<HistoryEntry>& entries) {
    std::vector<std::string> urls;
    for (const auto& entry : entries) urls.push_back(entry.url);
    return urls;
}

TEST(HistoryCutoff, WholeSecondsForChromiumMicrosecondsForFirefox) {
    const test::WallTime now = kNow + 123456789ns;
    const std::int64_t start = 1'704'067'200 - 172'800;
    EXPECT_EQ(chromium_cutoff(now), (start + 11'644'473'600LL) * 1'000'000);
    EXPECT_EQ(firefox_cutoff(now), start * 1'000'000 + 123'456);
    const test::WallTime early = test::WallTime(47h);
    EXPECT_EQ(chromium_cutoff(early), 11'644'473'600LL * 1'000'000);
    EXPECT_EQ(firefox_cutoff(early), 0);
}

TEST_F(BrowserHistoryTest, VisitsOfTheLastTwoDaysNewestFirst) {
    write_chromium_history(config("google-chrome/Default/History"),
                           {{"https://c/recent", "Recent", test::chromium_time(kNow - 2h)},
                            {"https://c/old", "Old", test::chromium_time(kNow - 80h)}});
    write_firefox_places(profile("ab12.default-release/places.sqlite"),
                         {{"https://f/thrice",
                           "Thrice",
                           {test::firefox_time(kNow - 1h), test::firefox_time(kNow - 3h),
                            test::firefox_time(kNow - 47h), test::firefox_time(kNow - 49h)}}});
    EXPECT_EQ(history(),
              (std::vector<HistoryEntry>{
                  {"https://f/thrice", "Thrice", "2023-12-31 23:00:00", "firefox"},
                  {"https://c/recent", "Recent", "2023-12-31 22:00:00", "chrome"},
                  {"https://f/thrice", "Thrice", "2023-12-31 21:00:00", "firefox"},
                  {"https://f/thrice", "Thrice", "2023-12-30 01:00:00", "firefox"},
              }));
}

TEST_F(BrowserHistoryTest, EachSourceGivesItsNewestHundredAndTheMergeIsNotCut) {
    std::vector<ChromiumRow> rows;
    for (int i = 0; i < 101; ++i) {
        rows.push_back({"https://c/" + std::to_string(i), "T",
                        test::chromium_time(kNow - std::chrono::minutes(i + 1))});
    }
    write_chromium_history(config("microsoft-edge/Default/History"), rows);
    write_firefox_places(profile("x.default/places.sqlite"),
                         {{"https://f/1", "F", {test::firefox_time(kNow - 10h)}},
                          {"https://f/2", "F", {test::firefox_time(kNow - 11h)}}});
    const auto entries = history();
    ASSERT_EQ(entries.size(), 102U);
    EXPECT_EQ(entries.front().url, "https://c/0");
    EXPECT_EQ(entries[99].url, "https://c/99");  // the oldest, https://c/100, is left out
    EXPECT_EQ(entries[99].browser, "edge");
    EXPECT_EQ(urls_of({entries.begin() + 100, entries.end()}),
              (std::vector<std::string>{"https://f/1", "https://f/2"}));
}

TEST_F(BrowserHistoryTest, RowRulesUnknownTimesAndSourceOrderOnEqualTimes) {
    const auto same = kNow - 5h;
    write_chromium_history(config("BraveSoftware/Brave-Browser/Default/History"),
                           {{"https://b/same", "Same", test::chromium_time(same)},
                            {"https://b/untitled", std::nullopt, test::chromium_time(kNow - 1h)},
                            {"https://b/far", "Far", 9'000'000'000'000'000'000LL}});
    write_chromium_history(config("google-chrome/Default/History"),
                           {{"https://c/same", "Same", test::chromium_time(same)}});
    write_firefox_places(profile("p.default/places.sqlite"),
                         {{"https://f/same", "Same", {test::firefox_time(same)}},
                          {"https://f/untitled", std::nullopt, {test::firefox_time(kNow - 1h)}}});
    EXPECT_EQ(history(), (std::vector<HistoryEntry>{
                             {"https://b/far", "Far", "Unknown", "brave"},
                             {"https://c/same", "Same", "2023-12-31 19:00:00", "chrome"},
                             {"https://b/same", "Same", "2023-12-31 19:00:00", "brave"},
                             {"https://f/same", "Same", "2023-12-31 19:00:00", "firefox"},
                         }));
}

TEST_F(BrowserHistoryTest, WhichFilesAreRead) {
    write_chromium_history(config("google-chrome/Default/History"),
                           {{"https://chrome", "C", test::chromium_time(kNow - 1h)}});
    write_chromium_history(config("chromium/Default/History"),
                           {{"https://chromium", "C", test::chromium_time(kNow - 1h)}});
    write_firefox_places(profile("abc.dev-edition/places.sqlite"),
                         {{"https://dev", "D", {test::firefox_time(kNow - 1h)}}});
    fs::create_directories(profile("a.default"));
    write_firefox_places(profile("b.default-release/places.sqlite"),
                         {{"https://release", "R", {test::firefox_time(kNow - 2h)}}});
    EXPECT_EQ(urls_of(history()), (std::vector<std::string>{"https://chrome", "https://release"}));
    EXPECT_EQ(history_sources(*fakes.env),
              (std::vector<HistorySource>{
                  {"chrome", config("google-chrome/Default/History"), HistoryFormat::Chromium},
                  {"firefox", profile("b.default-release/places.sqlite"), HistoryFormat::Firefox},
              }));

    // Chromium stands in for Chrome where it is the only one.
    fs::remove(config("google-chrome/Default/History"));
    EXPECT_EQ(urls_of(history()),
              (std::vector<std::string>{"https://chromium", "https://release"}));

    // Without XDG_CONFIG_HOME the config folder is $HOME/.config.
    fakes.env->unset("XDG_CONFIG_HOME");
    write_chromium_history(home / ".config/microsoft-edge/Default/History",
                           {{"https://edge", "E", test::chromium_time(kNow - 3h)}});
    EXPECT_EQ(urls_of(history()), (std::vector<std::string>{"https://release", "https://edge"}));

    fakes.env->set("HOME", "relative/home");
    EXPECT_TRUE(history().empty());
    fakes.env->unset("HOME");
    EXPECT_TRUE(history().empty());
}

TEST_F(BrowserHistoryTest, AnUnreadableSourceGivesNothingAndTheOthersStay) {
    fs::create_directories(config("google-chrome/Default/History"));  // a folder
    test::write_file(config("microsoft-edge/Default/History"), "not a database");
    write_chromium_history(config("BraveSoftware/Brave-Browser/Default/History"),
                           {{"https://brave", "B", test::chromium_time(kNow - 1h)}});
    EXPECT_EQ(urls_of(history()), (std::vector<std::string>{"https://brave"}));
    EXPECT_TRUE(engine.query_chromium_history(home / "missing", "chrome").empty());
    EXPECT_TRUE(engine.query_firefox_history(config("microsoft-edge/Default/History")).empty());
    EXPECT_TRUE(test::list_tree(tmp.path()).empty());
}

TEST_F(BrowserHistoryTest, AVisitStillInTheWriteAheadLogIsRead) {
    const fs::path places = profile("w.default/places.sqlite");
    fs::create_directories(places.parent_path());
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(places.c_str(), &writer), SQLITE_OK);
    // The tables are in the main file, as in a profile Firefox has run before; the visit is
    // written after the switch to WAL, with checkpoints off.
    const std::string setup =
        std::string(test::kFirefoxSchema) +
        "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
        "INSERT INTO moz_places (id, url, title) VALUES (1, 'https://wal', 'W');"
        "INSERT INTO moz_historyvisits (place_id, visit_date) VALUES (1, " +
        std::to_string(test::firefox_time(kNow - 1h)) + ");";
    ASSERT_EQ(sqlite3_exec(writer, setup.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(writer);
    // The writer stays open, so the visit is in places.sqlite-wal only.
    ASSERT_TRUE(fs::exists(places.string() + "-wal"));
    EXPECT_EQ(history(),
              (std::vector<HistoryEntry>{{"https://wal", "W", "2023-12-31 23:00:00", "firefox"}}));
    sqlite3_close(writer);
}

}  // namespace
}  // namespace vh::environment_awareness::browser_context_engine
