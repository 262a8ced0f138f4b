#pragma once
// A SQLite VFS for tests that wraps the system's default one and fails writes or syncs on demand,
// so a test can see what a store does when the disk refuses it. A store opens through it with a
// URI: faulty_vfs::uri(path). The controls are process-wide (SQLite's VFS table is); a test arms
// them, runs one command and disarms them with a FaultScope.
#include <cstddef>
#include <filesystem>
#include <string>

namespace vh::test::faulty_vfs {

// Registers the VFS (once; never as the default) and returns its name.
const char* name();

// "file:<path>?vfs=<name>", the path percent-encoded where a URI needs it.
std::string uri(const std::filesystem::path& path);

// Lets `pass` writes through, then fails every later one with SQLITE_IOERR_WRITE.
void fail_writes_after(std::size_t pass);
// Fails every sync with SQLITE_IOERR_FSYNC.
void fail_syncs();
// Lets everything through again.
void disarm();
// How many writes and syncs were refused since the last arming.
std::size_t faults_injected();

// Disarms on leaving the scope, so a failed assertion never leaves faults armed.
class FaultScope {
public:
    FaultScope() = default;
    FaultScope(const FaultScope&) = delete;
    FaultScope& operator=(const FaultScope&) = delete;
    ~FaultScope() { disarm(); }
};

}  // namespace vh::test::faulty_vfs
