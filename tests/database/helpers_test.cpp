// LIKE patterns, transaction guards, strict column readers and the records' JSON forms.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/json.hpp"
#include "database/db.hpp"
#include "database/like_pattern.hpp"
#include "database/records.hpp"
#include "database/store_fixture.hpp"

namespace vh::database {
namespace {

TEST(LikePattern, EscapesWildcardsAndTheEscapeCharacter) {
    struct Case {
        const char* text;
        const char* pattern;
    };
    const Case cases[] = {
        {"50%", R"(%50\%%)"},
        {"a_b", R"(%a\_b%)"},
        {R"(c:\x)", R"(%c:\\x%)"},
        {"", "%%"},
    };
    for (const auto& c : cases) EXPECT_EQ(like_contains(c.text), c.pattern) << c.text;
}

TEST(LikePattern, MatchesTheTextLiterally) {
    test::TestStore store;
    auto db = store.open();
    for (const char* content : {"save 50% now", "save 500 now", "a_b", "axb"}) {
        auto insert = db.prepare("INSERT INTO memories (content) VALUES (?1)");
        ASSERT_TRUE(insert);
        ASSERT_TRUE(insert->bind_text(1, content).run());
    }
    auto find = [&](const char* text) {
        auto stmt = db.prepare(
            "SELECT content FROM memories WHERE content LIKE ?1 ESCAPE '\\' ORDER BY id");
        std::vector<std::string> found;
        stmt->bind_text(1, like_contains(text));
        while (stmt->step().value_or(false)) found.push_back(stmt->read_text(0).value());
        return found;
    };
    EXPECT_EQ(find("50%"), std::vector<std::string>{"save 50% now"});
    EXPECT_EQ(find("a_b"), std::vector<std::string>{"a_b"});
}

// ------------------------------------------------------------------ transactions

std::int64_t count_settings(Database& db, const char* key) {
    auto stmt = db.prepare("SELECT COUNT(*) FROM settings WHERE key = ?1");
    stmt->bind_text(1, key);
    EXPECT_TRUE(stmt->step().value_or(false));
    return stmt->read_i64(0).value();
}

TEST(Transaction, RolledBackInnerGuardKeepsTheOuterWrites) {
    test::TestStore store;
    auto db = store.open();
    {
        auto outer = Transaction::begin(db);
        ASSERT_TRUE(outer) << outer.error();
        ASSERT_TRUE(db.set_setting("outer", "1"));
        {
            auto inner = Transaction::begin(db);
            ASSERT_TRUE(inner) << inner.error();
            ASSERT_TRUE(db.set_setting("inner", "1"));
        }  // no commit: rolled back to the savepoint
        ASSERT_TRUE(outer->commit());
    }
    EXPECT_EQ(count_settings(db, "outer"), 1);
    EXPECT_EQ(count_settings(db, "inner"), 0);
}

TEST(Transaction, CommittedInnerGuardFollowsTheOuterOutcome) {
    struct Case {
        const char* name;
        bool commit_outer;
        std::int64_t expected;
    };
    const Case cases[] = {{"outer committed", true, 1}, {"outer dropped", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestStore store;
        auto db = store.open();
        {
            auto outer = Transaction::begin(db);
            ASSERT_TRUE(outer);
            auto inner = Transaction::begin(db);
            ASSERT_TRUE(inner);
            ASSERT_TRUE(db.set_setting("inner", "1"));
            ASSERT_TRUE(inner->commit());
            if (c.commit_outer) {
                ASSERT_TRUE(outer->commit());
            }
        }
        EXPECT_EQ(count_settings(db, "inner"), c.expected);
        // The connection is back outside any transaction: a new outermost guard can begin.
        auto next = Transaction::begin(db);
        ASSERT_TRUE(next) << next.error();
        EXPECT_TRUE(next->commit());
    }
}

// ------------------------------------------------------------------ column readers

TEST(StatementCount, CountsRunsOnlyOnceEnabledAndFollowsAMove) {
    test::TestStore store;
    auto db = store.open();
    ASSERT_TRUE(db.set_setting("before", "counting"));
    EXPECT_EQ(db.statements_run(), 0U);

    db.count_statements();
    ASSERT_TRUE(db.execute("CREATE TABLE counted (x INTEGER)"));
    for (int i = 0; i < 3; ++i) {
        auto insert = db.prepare("INSERT INTO counted (x) VALUES (?1)");
        ASSERT_TRUE(insert);
        ASSERT_TRUE(insert->bind_i64(1, i).run());
    }
    EXPECT_EQ(db.statements_run(), 4U);

    Database moved = std::move(db);
    ASSERT_TRUE(moved.execute("DELETE FROM counted"));
    EXPECT_EQ(moved.statements_run(), 5U);
}

TEST(StatementReaders, StrictReadersNameTheColumnAndBothTypes) {
    test::TestStore store;
    auto db = store.open();
    auto stmt = db.prepare("SELECT NULL AS a, 5 AS b, 2.5 AS c, 'x' AS d, x'00' AS e");
    ASSERT_TRUE(stmt);
    ASSERT_TRUE(stmt->step().value_or(false));
    EXPECT_EQ(stmt->read_text(0).error(), "column a: expected text, found NULL");
    EXPECT_EQ(stmt->read_text(1).error(), "column b: expected text, found integer");
    EXPECT_EQ(stmt->read_i64(2).error(), "column c: expected integer, found real");
    EXPECT_EQ(stmt->read_real(3).error(), "column d: expected real, found text");
    EXPECT_EQ(stmt->read_text(4).error(), "column e: expected text, found blob");
    // real accepts an integer; the lenient readers fall back instead of failing
    EXPECT_EQ(stmt->read_real(1).value(), 5.0);
    EXPECT_EQ(stmt->read_real_or(0, 0.0), 0.0);
    EXPECT_EQ(stmt->read_i32_or(3, 0), 0);
    EXPECT_EQ(stmt->read_optional_text(0).value(), std::nullopt);
}

TEST(StatementReaders, BoundTextIsCleanedToUtf8) {
    test::TestStore store;
    auto db = store.open();
    ASSERT_TRUE(db.set_user_preference("k", "a\xff" "b"));
    EXPECT_EQ(db.get_user_preference("k").value(), "a\xEF\xBF\xBD" "b");
}

// ------------------------------------------------------------------ record JSON

TEST(RecordJson, NodeRoundTripKeepsFieldOrder) {
    const Node node{"chrome", "Chrome", "app", R"({"path":"chrome.exe"})"};
    const OrderedJson json = record_to_json(node);
    EXPECT_EQ(dump_compact(json),
              R"({"id":"chrome","label":"Chrome","node_type":"app",)"
              R"("metadata":"{\"path\":\"chrome.exe\"}"})");
    auto back = record_from_json<Node>(json);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->id, node.id);
    EXPECT_EQ(back->label, node.label);
    EXPECT_EQ(back->node_type, node.node_type);
    EXPECT_EQ(back->metadata, node.metadata);
}

template <class Record>
std::string error_of(const char* text) {
    auto json = parse_ordered_json(text);
    if (!json) return "unparsable test input: " + json.error();
    return record_from_json<Record>(*json).error();
}

TEST(RecordJson, RefusesWrongShapes) {
    struct Case {
        std::function<std::string(const char*)> read;
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {error_of<Node>, "[]", "expected struct Node, found array"},
        {error_of<Node>, R"({"id":"a","node_type":"t","metadata":"{}"})",
         R"(expected struct Node: missing member "label")"},
        {error_of<Node>, R"({"id":5,"label":"l","node_type":"t","metadata":"{}"})",
         R"(expected struct Node: member "id" is not a string)"},
        {error_of<ConversationEntry>,
         R"({"id":1.0,"timestamp":"t","sender":"User","message":"m"})",
         R"(expected struct ConversationEntry: member "id" is not a 64-bit integer)"},
        {error_of<ConversationEntry>,
         R"({"id":9223372036854775808,"timestamp":"t","sender":"User","message":"m"})",
         R"(expected struct ConversationEntry: member "id" is not a 64-bit integer)"},
        {error_of<TaskExecution>,
         R"({"id":1,"task_name":"t","command":"c","output":"o","success":1,)"
         R"("timestamp":"t","duration_ms":1.5,"retries":0})",
         R"(expected struct TaskExecution: member "success" is not a boolean)"},
        {error_of<TaskExecution>,
         R"({"id":1,"task_name":"t","command":"c","output":"o","success":true,)"
         R"("timestamp":"t","duration_ms":1.5,"retries":2147483648})",
         R"(expected struct TaskExecution: member "retries" is not a 32-bit integer)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.read(c.json), c.error) << c.json;
}

TEST(RecordJson, TaskExecutionErrorMessageMayBeNullOrMissing) {
    const char* base =
        R"({"id":-3,"task_name":"t","command":"c","output":"o","success":false,)"
        R"("timestamp":"2024-01-01 00:00:00","duration_ms":2,"retries":1,"extra":[])";
    for (const std::string tail : {"}", R"(,"error_msg":null})"}) {
        auto json = parse_ordered_json(std::string(base) + tail);
        ASSERT_TRUE(json);
        auto record = record_from_json<TaskExecution>(*json);
        ASSERT_TRUE(record) << record.error();
        EXPECT_EQ(record->error_msg, std::nullopt);
        EXPECT_EQ(record->id, -3);
        EXPECT_EQ(record->duration_ms, 2.0);
        EXPECT_EQ(record->retries, 1);
    }
}

TEST(RecordJson, TaskExecutionWritesItsColumnsInOrder) {
    const TaskExecution record{4, "build", "make", "ok", true, std::nullopt,
                               "2024-01-01 00:00:00", 1.5, 2};
    EXPECT_EQ(dump_compact(record_to_json(record)),
              R"({"id":4,"task_name":"build","command":"make","output":"ok","success":true,)"
              R"("error_msg":null,"timestamp":"2024-01-01 00:00:00","duration_ms":1.5,)"
              R"("retries":2})");
    auto back = record_from_json<TaskExecution>(record_to_json(record));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->command, "make");
    EXPECT_TRUE(back->success);
}

}  // namespace
}  // namespace vh::database
