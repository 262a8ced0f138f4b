// Settings (with the protected key), preferences, the dialogue record and the calendar.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/db.hpp"
#include "database/store_fixture.hpp"

namespace vh::database {
namespace {

using test::Cell;
using test::Rows;
using test::TestStore;

TEST(SettingsRecords, BlankSettingsReadAsAbsentButPreferencesAsStored) {
    struct Case {
        const char* value;
        std::optional<std::string> setting;
    };
    const Case cases[] = {
        {"   ", std::nullopt},
        {"\u3000", std::nullopt},
        {"", std::nullopt},
        {" x ", " x "},
    };
    TestStore store;
    auto db = store.open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(db.set_setting("voice_personality", c.value));
        ASSERT_TRUE(db.set_user_preference("voice_personality", c.value));
        EXPECT_EQ(db.get_setting("voice_personality").value(), c.setting);
        EXPECT_EQ(db.get_user_preference("voice_personality").value(), c.value);
    }
    EXPECT_EQ(db.get_setting("missing").value(), std::nullopt);
    EXPECT_EQ(db.get_user_preference("missing").value(), std::nullopt);
}

TEST(SettingsRecords, KeyIsStoredProtectedAndReadBackPlain) {
    TestStore store;
    auto db = store.open();
    auto raw = store.raw();
    const std::string read_stored = "SELECT value FROM settings WHERE key = 'groq_api_key'";

    ASSERT_TRUE(db.set_setting("groq_api_key", "sk-live"));
    EXPECT_EQ(raw.scalar(read_stored), Cell{"fake:sk-live"});
    EXPECT_EQ(db.get_setting("groq_api_key").value(), "sk-live");

    ASSERT_TRUE(db.set_setting("groq_api_key", ""));
    EXPECT_EQ(raw.scalar(read_stored), Cell{""});

    // Only the key is protected.
    ASSERT_TRUE(db.set_setting("groq_model", "m"));
    EXPECT_EQ(raw.scalar("SELECT value FROM settings WHERE key = 'groq_model'"), Cell{"m"});
}

TEST(SettingsRecords, StoredKeyValuesReadAsDecided) {
    struct Case {
        const char* stored;
        std::optional<std::string> read;
    };
    const Case cases[] = {
        {"fake:sk-test", "sk-test"},
        {"sk-legacy", "sk-legacy"},    // a plain legacy value is used as stored
        {"vh1:AAAA", "vh1:AAAA"},      // does not unprotect here: used as stored
        {"fake:   ", std::nullopt},    // blank once unprotected
        {"", std::nullopt},
    };
    TestStore store;
    auto db = store.open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        auto stmt = db.prepare("UPDATE settings SET value = ?1 WHERE key = 'groq_api_key'");
        ASSERT_TRUE(stmt);
        ASSERT_TRUE(stmt->bind_text(1, c.stored).run());
        EXPECT_EQ(db.get_setting("groq_api_key").value(), c.read);
    }
}

TEST(SettingsRecords, FailedKeyProtectionWritesNothing) {
    TestStore store;
    auto db = store.open();
    ASSERT_TRUE(db.set_setting("groq_api_key", "sk-old"));
    store.protector->fail_protect(true);
    EXPECT_FALSE(db.set_setting("groq_api_key", "sk-new"));
    EXPECT_EQ(store.raw().scalar("SELECT value FROM settings WHERE key = 'groq_api_key'"),
              Cell{"fake:sk-old"});
}

// ------------------------------------------------------------------ conversations

std::vector<std::string> messages(const std::vector<ConversationEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries) out.push_back(entry.message);
    return out;
}

std::vector<std::string> numbered(int first, int last) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) out.push_back("m" + std::to_string(i));
    return out;
}

TEST(ConversationRecords, HistoryGivesTheLastRowsOldestFirst) {
    struct Case {
        int rows;
        std::uint32_t limit;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {3, 10, numbered(1, 3)},
        {25, 10, numbered(16, 25)},
        {5, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        TestStore store;
        auto db = store.open();
        for (int i = 1; i <= c.rows; ++i) {
            ASSERT_TRUE(db.add_conversation_history(i % 2 ? "User" : "Vorn",
                                                    "m" + std::to_string(i)));
        }
        auto history = db.get_conversation_history(c.limit);
        ASSERT_TRUE(history) << history.error();
        EXPECT_EQ(messages(*history), c.expected);
    }
}

TEST(ConversationRecords, HistoryEntriesCarryEveryColumn) {
    TestStore store;
    auto db = store.open();
    ASSERT_TRUE(db.add_conversation_entry("User", "open chrome"));
    auto history = db.get_conversation_history(10);
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 1u);
    const auto& entry = history->front();
    EXPECT_EQ(entry.id, 1);
    EXPECT_EQ(entry.sender, "User");
    EXPECT_EQ(entry.message, "open chrome");
    EXPECT_EQ(Cell{entry.timestamp},
              store.raw().scalar("SELECT timestamp FROM conversation_history"));
}

TEST(ConversationRecords, EntryIsWrittenToBothTables) {
    TestStore store;
    auto db = store.open();
    ASSERT_TRUE(db.add_conversation_entry("Vorn", "hello"));
    auto raw = store.raw();
    EXPECT_EQ(raw.rows("SELECT sender, message FROM conversations"), (Rows{{"Vorn", "hello"}}));
    EXPECT_EQ(raw.rows("SELECT sender, message FROM conversation_history"),
              (Rows{{"Vorn", "hello"}}));
}

TEST(ConversationRecords, LostHistoryTableIsIgnoredButLostConversationsTableFails) {
    {
        TestStore store;
        auto db = store.open();
        ASSERT_TRUE(db.execute("DROP TABLE conversation_history"));
        EXPECT_TRUE(db.add_conversation_entry("User", "hi"));
        EXPECT_EQ(store.raw().count("conversations"), 1);
    }
    {
        TestStore store;
        auto db = store.open();
        ASSERT_TRUE(db.execute("DROP TABLE conversations"));
        EXPECT_FALSE(db.add_conversation_entry("User", "hi"));
        EXPECT_EQ(store.raw().count("conversation_history"), 0);
    }
}

// ------------------------------------------------------------------ calendar

TEST(CalendarRecords, EventAddedForFifteenMinutesIsUpcoming) {
    TestStore store;
    auto db = store.open();
    ASSERT_TRUE(db.add_calendar_event("t", 15, "d"));
    auto events = db.get_upcoming_meetings(15);
    ASSERT_TRUE(events) << events.error();
    ASSERT_EQ(events->size(), 1u);
    const auto& event = events->front();
    EXPECT_EQ(event.title, "t");
    EXPECT_EQ(event.description, "d");
    auto raw = store.raw();
    EXPECT_EQ(Cell{event.start_time}, raw.scalar("SELECT start_time FROM calendar_events"));
    EXPECT_EQ(raw.scalar("SELECT ABS(strftime('%s', start_time)"
                         " - strftime('%s', datetime('now', '+15 minutes'))) <= 1"
                         " FROM calendar_events"),
              Cell{"1"});
}

TEST(CalendarRecords, OnlyEventsInsideTheWindowAreReturned) {
    TestStore store;
    auto db = store.open();
    ASSERT_TRUE(db.execute(
        "INSERT INTO calendar_events (title, start_time, description) VALUES"
        " ('past', datetime('now', '-1 minutes'), 'p'),"
        " ('soon', datetime('now', '+5 minutes'), NULL),"
        " ('later', datetime('now', '+16 minutes'), 'l')"));
    auto events = db.get_upcoming_meetings(15);
    ASSERT_TRUE(events) << events.error();
    ASSERT_EQ(events->size(), 1u);
    EXPECT_EQ(events->front().title, "soon");
    EXPECT_EQ(events->front().description, std::nullopt);
}

TEST(CalendarRecords, NegativeMinutesAreRefused) {
    TestStore store;
    auto db = store.open();
    EXPECT_EQ(db.add_calendar_event("t", -5, "d").error(), "minutes must not be negative");
    EXPECT_EQ(db.get_upcoming_meetings(-5).error(), "minutes must not be negative");
    EXPECT_EQ(store.raw().count("calendar_events"), 0);
}

}  // namespace
}  // namespace vh::database
