#pragma once
// Scores, decay and ranking of long-term memories, as pure functions over plain values so that
// the store's search and decay sweep share one definition of each rule.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vh::database {

// One search hit while it is being ranked.
struct MemoryItem {
    std::string content;
    std::int64_t id = 0;
    double score = 0.0;
};

// The importance of a memory stored without one, and of one whose importance cannot be read.
inline constexpr double kDefaultImportance = 0.5;

// Importance as it enters the store: within [0, 1], and NaN as the default 0.5.
double clamp_importance(double importance);

// importance × (1 − decay) × (1 + 0.1 × recall). Infinite importance with decay 1 gives NaN.
double memory_score(double importance, double decay, std::int64_t recall);

// The decay after `hours` without recall: 1 − e^(−λ·hours) with λ = 0.005 × (1 − importance),
// or 0.0025 when the importance could not be read. The result is clamped to [0, 1], lower bound
// first, so a NaN (infinite importance at 0 hours) becomes 0 and a future recall gives 0.
double decay_for(std::optional<double> importance, double hours);

// A memory whose decay reached 0.8 is forgotten by the sweep.
bool is_due_for_deletion(double decay);

// Highest score first; equal scores keep their order. An item whose score is NaN stays at its
// index and the others are sorted into the remaining slots, so no comparison ever sees a NaN.
void rank_by_score(std::vector<MemoryItem>& items);

// The first `limit` items of rank_by_score's order, and only those: the best are picked with a
// bounded heap instead of sorting every item.
void rank_first(std::vector<MemoryItem>& items, std::size_t limit);

// rank_first over items handed in one at a time, holding at most `limit` of them (plus those
// with a NaN score among the first `limit`), so a long listing is ranked without being kept.
class FirstRanked {
public:
    explicit FirstRanked(std::size_t limit) : limit_(limit) {}
    // The item at the next index (0 for the first added).
    void add(MemoryItem item);
    // The item at `index` in the listing, for a caller handing over only the items that can
    // rank (each index at most once, those below `limit` in increasing order): the items never
    // handed over count as being at the missing indexes below the highest one.
    void add(MemoryItem item, std::size_t index);
    // The score an item must at least reach to be kept once `limit` scored items are held
    // (one below it never is), else none.
    std::optional<double> bar() const;
    // The first `limit` items of rank_by_score's order over every item added.
    std::vector<MemoryItem> take() &&;

private:
    struct Scored {
        MemoryItem item;
        std::size_t index = 0;
    };
    std::size_t limit_;
    std::size_t added_ = 0;
    std::vector<Scored> best_;      // a heap, the worst of the best on top
    std::vector<Scored> unscored_;  // NaN scores at an index below the limit, in index order
};

}  // namespace vh::database
