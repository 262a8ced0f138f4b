#include "database/memory_ranking.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace vh::database {
namespace {

constexpr double kDecayRatePerHour = 0.005;
constexpr double kUnreadableImportanceRate = 0.0025;
constexpr double kDeletionThreshold = 0.8;

}  // namespace

double clamp_importance(double importance) {
    if (std::isnan(importance)) return kDefaultImportance;
    return std::fmin(std::fmax(importance, 0.0), 1.0);
}

double memory_score(double importance, double decay, std::int64_t recall) {
    return importance * (1.0 - decay) * (1.0 + 0.1 * static_cast<double>(recall));
}

double decay_for(std::optional<double> importance, double hours) {
    const double lambda =
        importance ? kDecayRatePerHour * (1.0 - *importance) : kUnreadableImportanceRate;
    const double decay = 1.0 - std::exp(-lambda * hours);
    return std::fmin(std::fmax(decay, 0.0), 1.0);
}

bool is_due_for_deletion(double decay) { return decay >= kDeletionThreshold; }

void rank_by_score(std::vector<MemoryItem>& items) {
    std::vector<std::size_t> slots;
    std::vector<MemoryItem> ranked;
    slots.reserve(items.size());
    ranked.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (std::isnan(items[i].score)) continue;
        slots.push_back(i);
        ranked.push_back(std::move(items[i]));
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const MemoryItem& a, const MemoryItem& b) { return a.score > b.score; });
    for (std::size_t k = 0; k < slots.size(); ++k) items[slots[k]] = std::move(ranked[k]);
}

void rank_first(std::vector<MemoryItem>& items, std::size_t limit) {
    if (limit >= items.size()) {
        rank_by_score(items);
        return;
    }
    FirstRanked first(limit);
    for (auto& item : items) first.add(std::move(item));
    items = std::move(first).take();
}

namespace {

// Higher score first, then the earlier item.
bool ranks_before(double score_a, std::size_t index_a, double score_b, std::size_t index_b) {
    if (score_a != score_b) return score_a > score_b;
    return index_a < index_b;
}

template <class Scored>
bool ranks_before(const Scored& a, const Scored& b) {
    return ranks_before(a.item.score, a.index, b.item.score, b.index);
}

}  // namespace

void FirstRanked::add(MemoryItem item) { add(std::move(item), added_); }

std::optional<double> FirstRanked::bar() const {
    if (limit_ == 0 || best_.size() < limit_) return std::nullopt;
    return best_.front().item.score;
}

void FirstRanked::add(MemoryItem item, std::size_t index) {
    added_ = std::max(added_, index + 1);
    if (std::isnan(item.score)) {
        if (index < limit_) unscored_.push_back(Scored{std::move(item), index});
        return;
    }
    const auto worse_on_top = [](const Scored& a, const Scored& b) { return ranks_before(a, b); };
    if (best_.size() < limit_) {
        best_.push_back(Scored{std::move(item), index});
        std::push_heap(best_.begin(), best_.end(), worse_on_top);
        return;
    }
    if (best_.empty()) return;
    const Scored& worst = best_.front();
    if (!ranks_before(item.score, index, worst.item.score, worst.index)) return;
    std::pop_heap(best_.begin(), best_.end(), worse_on_top);
    best_.back() = Scored{std::move(item), index};
    std::push_heap(best_.begin(), best_.end(), worse_on_top);
}

// A slot below the limit holding a NaN score keeps its item; the others take the best scored
// items, highest first and in their order among equals.
std::vector<MemoryItem> FirstRanked::take() && {
    std::sort(best_.begin(), best_.end(),
              [](const Scored& a, const Scored& b) { return ranks_before(a, b); });
    std::vector<MemoryItem> first;
    const std::size_t slots = std::min(limit_, added_);
    first.reserve(slots);
    auto scored = best_.begin();
    auto unscored = unscored_.begin();
    for (std::size_t slot = 0; slot < slots; ++slot) {
        if (unscored != unscored_.end() && unscored->index == slot) {
            first.push_back(std::move((unscored++)->item));
        } else if (scored != best_.end()) {
            first.push_back(std::move((scored++)->item));
        }
    }
    return first;
}

}  // namespace vh::database
