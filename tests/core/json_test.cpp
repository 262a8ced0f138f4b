#include "core/json.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace vh {
namespace {

TEST(Json, MapsSortMembersAndKeepWholeFloats) {
    const Json value{{"b", 1}, {"z", 0}, {"é", 2}, {"a", 2.0}};
    EXPECT_EQ(dump_compact(value), R"({"a":2.0,"b":1,"z":0,"é":2})");
}

TEST(Json, RecordsKeepInsertionOrder) {
    OrderedJson record;
    record["zeta"] = 1;
    record["alpha"] = 2;
    EXPECT_EQ(dump_compact(record), R"({"zeta":1,"alpha":2})");
}

TEST(Json, ScalarForms) {
    struct Case {
        Json value;
        const char* expected;
    };
    const Case cases[] = {
        {Json(std::numeric_limits<double>::quiet_NaN()), "null"},
        {Json(280.0), "280.0"},
        {Json("\x01"), R"("\u0001")"},
        {Json("a\xff" "b"), "\"a\xEF\xBF\xBD" "b\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dump_compact(c.value), c.expected);
    }
}

TEST(Json, ParseAllowsOnlyTrailingWhiteSpace) {
    const auto parsed = parse_json(" {\"a\": [1, 2]} \n");
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ((*parsed)["a"][1], 2);

    const auto trailing = parse_json("{} x");
    ASSERT_FALSE(trailing);
    EXPECT_NE(trailing.error().find("parse error"), std::string::npos) << trailing.error();

    EXPECT_FALSE(parse_json(""));
    EXPECT_FALSE(parse_json("{\"a\":"));

    const auto ordered = parse_ordered_json(R"({"z":1,"a":2})");
    ASSERT_TRUE(ordered);
    EXPECT_EQ(dump_compact(*ordered), R"({"z":1,"a":2})");
}

TEST(Json, TheUniqueReaderRefusesARepeatedKeyAtAnyDepth) {
    struct Case {
        const char* text;
        const char* error;  // empty: read
    };
    const Case cases[] = {
        {R"({"a":1,"b":{"a":2},"c":[{"a":3},{"a":4}]})", ""},
        {R"({"a":1,"a":2})", "duplicate field `a`"},
        {R"([{"k":{"x":1,"x":2}}])", "duplicate field `x`"},
        {R"({"a":1)", "parse error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_ordered_json_unique(c.text);
        if (c.error[0] == '\0') {
            ASSERT_TRUE(parsed) << parsed.error();
            EXPECT_EQ(dump_compact(*parsed), c.text);
        } else {
            ASSERT_FALSE(parsed);
            EXPECT_NE(parsed.error().find(c.error), std::string::npos) << parsed.error();
        }
    }
}

}  // namespace
}  // namespace vh
