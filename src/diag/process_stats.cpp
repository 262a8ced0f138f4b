#include "diag/process_stats.hpp"

#include <malloc.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace vh::diag {
namespace {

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
    const struct mallinfo2 heap = mallinfo2();
    ProcessStats stats;
    stats.resident_bytes = status_value("VmRSS");
    stats.threads = status_value("Threads");
    stats.heap_in_use_bytes = heap.uordblks + heap.hblkhd;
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
