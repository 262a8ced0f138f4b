#pragma once
// Rows of the two memory listings.

#include <cstdint>
#include <string>

namespace vh::database {

// get_all_memories_raw: an unreadable importance reads 0.5.
struct MemoryRow {
    std::int64_t id = 0;
    std::string content;
    double importance = 0.5;
};

// get_all_memories_summary_raw: unreadable importance 0.5, decay 0.0, recall count 0.
struct MemorySummary {
    std::string content;
    double importance = 0.5;
    double decay = 0.0;
    std::int64_t recall_frequency = 0;
};

}  // namespace vh::database
