// Reading consolidation actions from the model's answer: which elements count and which ids.

#include "intelligence/consolidation_actions.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vh::intelligence::memory_engine {
namespace {

using Kind = ConsolidationAction::Kind;

TEST(ConsolidationActions, ElementsBecomeActionsWithListedIdsOnly) {
    const std::set<std::int64_t> listed = {1, 2, 3};
    struct Case {
        std::string answer;
        std::vector<ConsolidationAction> expected;
    };
    const Case cases[] = {
        {R"([{"action":"MERGE","ids":[1,3],"new_content":"X","importance":0.6}])",
         {{Kind::Merge, {1, 3}, {}, "X", 0.6}}},
        {R"([{"action":"MERGE","ids":[1.0,3],"new_content":"X"}])",
         {{Kind::Merge, {3}, {}, "X", 0.5}}},
        {R"([{"action":"MERGE","ids":[1,99],"new_content":"X","importance":7}])",
         {{Kind::Merge, {1}, {99}, "X", 7.0}}},
        {R"([{"action":"MERGE","ids":[1,3]}])", {{Kind::Skip, {1, 3}, {}, "", 0.5}}},
        {R"([{"action":"MERGE","ids":[1,3],"new_content":5}])",
         {{Kind::Skip, {1, 3}, {}, "", 0.5}}},
        {R"([{"action":"MERGE","ids":[],"new_content":"X"}])", {{Kind::Skip, {}, {}, "X", 0.5}}},
        {R"([{"action":"MERGE","ids":[99],"new_content":"X"}])",
         {{Kind::Skip, {}, {99}, "X", 0.5}}},
        {R"([{"action":"MERGE","ids":"1","new_content":"X","importance":"high"}])",
         {{Kind::Skip, {}, {}, "X", 0.5}}},
        {R"([{"action":"merge","ids":[1,99],"new_content":"X"}])", {{}}},
        {R"([{"action":"DELETE","ids":[2]}])", {{Kind::Delete, {2}, {}, "", 0.5}}},
        {R"([{"action":"DELETE","ids":"2"}])", {{}}},
        {R"([{"action":"DELETE"}])", {{}}},
        {R"([{"action":"DELETE","ids":[18446744073709551615,"2",2.0,null,-1]}])",
         {{Kind::Delete, {}, {-1}, "", 0.5}}},
        {R"([{"action":"DELETE","ids":[9223372036854775807]}])",
         {{Kind::Delete, {}, {9223372036854775807}, "", 0.5}}},
        {R"([1, "DELETE", {"ids":[2]}, {"action":["DELETE"],"ids":[2]}])", {{}, {}, {}, {}}},
        {R"([{"action":"DELETE","ids":[2]},{"action":"MERGE","ids":[1,3],"new_content":"X"}])",
         {{Kind::Delete, {2}, {}, "", 0.5}, {Kind::Merge, {1, 3}, {}, "X", 0.5}}},
    };
    for (const Case& c : cases) {
        auto parsed = parse_json(c.answer);
        ASSERT_TRUE(parsed) << c.answer;
        EXPECT_EQ(parse_consolidation_actions(*parsed, listed), c.expected) << c.answer;
    }
}

TEST(ConsolidationActions, IdsAboveTheSignedRangeAreNotIds) {
    const std::set<std::int64_t> listed = {9223372036854775807};
    auto parsed = parse_json(R"([{"action":"DELETE","ids":[9223372036854775807,
                                                         9223372036854775808]}])");
    ASSERT_TRUE(parsed);
    const auto actions = parse_consolidation_actions(*parsed, listed);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].ids, (std::vector<std::int64_t>{9223372036854775807}));
    EXPECT_TRUE(actions[0].ignored_ids.empty());
}

}  // namespace
}  // namespace vh::intelligence::memory_engine
