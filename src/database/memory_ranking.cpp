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
constexpr double kDefaultImportance = 0.5;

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
    // Slots below the limit holding a NaN score keep their item; the others take the best
    // scored items, highest first and in their order among equals.
    std::vector<std::size_t> scored;
    scored.reserve(items.size());
    std::size_t fixed_slots = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!std::isnan(items[i].score)) {
            scored.push_back(i);
        } else if (i < limit) {
            ++fixed_slots;
        }
    }
    const std::size_t wanted = std::min(limit - fixed_slots, scored.size());
    std::partial_sort(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(wanted),
                      scored.end(), [&items](std::size_t a, std::size_t b) {
                          if (items[a].score != items[b].score) {
                              return items[a].score > items[b].score;
                          }
                          return a < b;
                      });
    std::vector<MemoryItem> first;
    first.reserve(limit);
    std::size_t next = 0;
    for (std::size_t slot = 0; slot < limit && (slot < items.size()); ++slot) {
        if (std::isnan(items[slot].score)) {
            first.push_back(std::move(items[slot]));
        } else if (next < wanted) {
            first.push_back(std::move(items[scored[next++]]));
        }
    }
    items = std::move(first);
}

}  // namespace vh::database
