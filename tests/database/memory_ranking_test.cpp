// Memory scores, the decay curve and the NaN-safe ranking.

#include "database/memory_ranking.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vh::database {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The decay curve written out independently: 1 - e^(-lambda * hours).
double curve(double lambda, double hours) { return 1.0 - std::exp(-lambda * hours); }

std::vector<MemoryItem> items_with_scores(const std::vector<double>& scores) {
    std::vector<MemoryItem> items;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        const auto id = static_cast<std::int64_t>(i + 1);
        items.push_back({"memory " + std::to_string(id), id, scores[i]});
    }
    return items;
}

std::vector<std::int64_t> ids_of(const std::vector<MemoryItem>& items) {
    std::vector<std::int64_t> ids;
    for (const auto& item : items) ids.push_back(item.id);
    return ids;
}

TEST(MemoryRanking, ScoreWeighsImportanceDecayAndRecall) {
    const double recalled = memory_score(0.9, 0.2, 3);
    const double fresh = memory_score(0.9, 0.0, 0);
    EXPECT_NEAR(recalled, 0.9 * (1.0 - 0.2) * (1.0 + 0.1 * 3), 1e-9);
    EXPECT_NEAR(recalled, 0.936, 1e-9);
    EXPECT_NEAR(fresh, 0.9, 1e-9);
    EXPECT_GT(recalled, fresh);
    EXPECT_TRUE(std::isnan(memory_score(kInf, 1.0, 0)));
}

TEST(MemoryRanking, DecayFollowsTheCurveAndIsClamped) {
    struct Case {
        const char* name;
        std::optional<double> importance;
        double hours;
        double expected;                // within 1e-9
        std::optional<double> rounded;  // the published figure, to four places
        bool due;
    };
    const Case cases[] = {
        {"0.5 after a day", 0.5, 24, curve(0.0025, 24), 0.0582, false},
        {"0.5 after two days", 0.5, 48, curve(0.0025, 48), 0.1131, false},
        {"0.5 just below the threshold", 0.5, 643, curve(0.0025, 643), std::nullopt, false},
        {"0.5 at the threshold", 0.5, 644, curve(0.0025, 644), std::nullopt, true},
        {"0.9 just below the threshold", 0.9, 3218, curve(0.0005, 3218), std::nullopt, false},
        {"0.9 at the threshold", 0.9, 3219, curve(0.0005, 3219), std::nullopt, true},
        {"0.0 just below the threshold", 0.0, 321, curve(0.005, 321), std::nullopt, false},
        {"0.0 at the threshold", 0.0, 322, curve(0.005, 322), std::nullopt, true},
        {"unreadable after a day", std::nullopt, 24, curve(0.0025, 24), 0.0582, false},
        {"unreadable below the threshold", std::nullopt, 643, curve(0.0025, 643), std::nullopt,
         false},
        {"unreadable at the threshold", std::nullopt, 644, curve(0.0025, 644), std::nullopt,
         true},
        {"1.0 never decays", 1.0, 10000, 0.0, std::nullopt, false},
        {"above 1.0 would grow negative", 1.5, 100, 0.0, std::nullopt, false},
        {"a future recall", 0.5, -5, 0.0, std::nullopt, false},
        {"infinite importance at 0 hours is NaN before the clamp", kInf, 0, 0.0, std::nullopt,
         false},
        {"a negative importance at huge hours", -1e6, 1e6, 1.0, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double decay = decay_for(c.importance, c.hours);
        EXPECT_NEAR(decay, c.expected, 1e-9);
        if (c.rounded) {
            EXPECT_NEAR(decay, *c.rounded, 5e-5);
        }
        EXPECT_EQ(is_due_for_deletion(decay), c.due) << decay;
    }
}

TEST(MemoryRanking, DeletionStartsAtExactlyPointEight) {
    EXPECT_TRUE(is_due_for_deletion(0.8));
    EXPECT_TRUE(is_due_for_deletion(1.0));
    EXPECT_FALSE(is_due_for_deletion(std::nextafter(0.8, 0.0)));
    EXPECT_FALSE(is_due_for_deletion(0.0));
}

TEST(MemoryRanking, WithoutNaNItIsAStableDescendingSort) {
    for (const unsigned seed : {1U, 7U, 42U, 2024U, 99991U}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // Few distinct values, so that ties are common.
        std::uniform_int_distribution<int> tenths(0, 5);
        std::vector<double> scores(300);
        for (auto& score : scores) score = tenths(random) / 10.0;

        auto ranked = items_with_scores(scores);
        auto expected = ranked;
        std::stable_sort(
            expected.begin(), expected.end(),
            [](const MemoryItem& a, const MemoryItem& b) { return a.score > b.score; });
        rank_by_score(ranked);
        EXPECT_EQ(ids_of(ranked), ids_of(expected));
    }
}

TEST(MemoryRanking, NaNItemsKeepTheirIndex) {
    struct Case {
        const char* name;
        std::vector<double> scores;
        std::vector<std::int64_t> ids;  // after ranking
    };
    const Case cases[] = {
        {"one NaN in the middle", {0.2, kNaN, 0.9}, {3, 2, 1}},
        {"NaN at both ends of ties", {kNaN, 0.1, 0.5, kNaN, 0.5, 0.3}, {1, 3, 5, 4, 6, 2}},
        {"all NaN", {kNaN, kNaN, kNaN, kNaN}, {1, 2, 3, 4}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto items = items_with_scores(c.scores);
        rank_by_score(items);
        EXPECT_EQ(ids_of(items), c.ids);
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(std::isnan(items[i].score), std::isnan(c.scores[i])) << "slot " << i;
            EXPECT_EQ(items[i].content, "memory " + std::to_string(items[i].id));
        }
    }
}

// The first few over every item, and over the first `limit` at their indexes plus the others
// handed over best first until one falls below the bar (as the store's walk does), are the head
// of the full ranking.
TEST(MemoryRanking, TheFirstFewNeedOnlyTheItemsThatCanRank) {
    for (const unsigned seed : {3U, 34U, 2026U}) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> tenths(-1, 5);  // -1 stands for NaN
        std::vector<double> scores(200);
        for (auto& score : scores) {
            const int tenth = tenths(random);
            score = tenth < 0 ? kNaN : tenth / 10.0;
        }
        auto full = items_with_scores(scores);
        rank_by_score(full);
        for (const std::size_t limit : {std::size_t{1}, std::size_t{5}, std::size_t{30}}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " limit " + std::to_string(limit));
            const std::vector<MemoryItem> head(full.begin(),
                                               full.begin() + static_cast<std::ptrdiff_t>(limit));

            FirstRanked every(limit);
            for (auto& item : items_with_scores(scores)) every.add(std::move(item));
            EXPECT_EQ(ids_of(std::move(every).take()), ids_of(head));

            FirstRanked some(limit);
            auto items = items_with_scores(scores);
            for (std::size_t i = 0; i < limit; ++i) some.add(items[i], i);
            std::vector<std::size_t> rest;
            for (std::size_t i = limit; i < items.size(); ++i) {
                if (!std::isnan(items[i].score)) rest.push_back(i);
            }
            std::stable_sort(rest.begin(), rest.end(), [&](std::size_t a, std::size_t b) {
                return items[a].score > items[b].score;
            });
            std::size_t handed = 0;
            for (const auto i : rest) {
                const auto bar = some.bar();
                if (bar && items[i].score < *bar) break;
                some.add(items[i], limit + i);
                ++handed;
            }
            EXPECT_LT(handed, rest.size());
            EXPECT_EQ(ids_of(std::move(some).take()), ids_of(head));
        }
    }
}

}  // namespace
}  // namespace vh::database
