#include "diag/process_stats.hpp"

#include <malloc.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator interface (GCC installs no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace vh::diag {
namespace {

// Bytes the program's allocations hold. The address sanitizer brings its own allocator, which
// leaves mallinfo2 at zero, so a sanitizer build asks that allocator.
std::uint64_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
#endif
}

// A "Name:   value [kB]" line of /proc/self/status, in bytes for kB values.
std::uint64_t status_value(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = name + ":";
    while (std::getline(status, line)) {
        if (!line.starts_with(prefix)) continue;
        const std::uint64_t value = std::stoull(line.substr(prefix.size()));
        return line.ends_with(" kB") ? value * 1024 : value;
    }
    return 0;
}

std::uint64_t open_descriptors() {
    std::error_code error;
    std::uint64_t count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
         it.increment(error)) {
        ++count;
    }
    // The listing's own descriptor is not one of the process's.
    return count > 0 ? count - 1 : 0;
}

}  // namespace

ProcessStats read_process_stats() {
    ProcessStats stats;
    stats.resident_bytes = status_value("VmRSS");
    stats.threads = status_value("Threads");
    stats.heap_in_use_bytes = heap_in_use();
    stats.store_bytes = static_cast<std::uint64_t>(sqlite3_memory_used());
    stats.open_descriptors = open_descriptors();
    return stats;
}

OrderedJson process_stats_json(const ProcessStats& stats) {
    OrderedJson out = OrderedJson::object();
    out["resident_bytes"] = stats.resident_bytes;
    out["heap_in_use_bytes"] = stats.heap_in_use_bytes;
    out["store_bytes"] = stats.store_bytes;
    out["threads"] = stats.threads;
    out["open_descriptors"] = stats.open_descriptors;
    return out;
}

}  // namespace vh::diag
