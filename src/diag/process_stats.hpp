#pragma once
// What this process holds right now: resident memory, the heap in use (and SQLite's part of
// it), threads and open file descriptors. Read on request (the headless "stats" request), for
// watching a long run grow.
#include <cstdint>

#include "core/json.hpp"

namespace vh::diag {

struct ProcessStats {
    std::uint64_t resident_bytes = 0;      // VmRSS
    std::uint64_t heap_in_use_bytes = 0;   // malloc's bytes handed out, small and mapped blocks
    // The part of the heap SQLite holds (its page caches and statements, every connection);
    // the heap outside the store is heap_in_use_bytes less this.
    std::uint64_t store_bytes = 0;
    std::uint64_t threads = 0;
    std::uint64_t open_descriptors = 0;
};

ProcessStats read_process_stats();

OrderedJson process_stats_json(const ProcessStats& stats);

}  // namespace vh::diag
