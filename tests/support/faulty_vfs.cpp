#include "support/faulty_vfs.hpp"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include <sqlite3.h>

namespace vh::test::faulty_vfs {
namespace {

constexpr const char* kName = "vh-faulty";
constexpr std::size_t kNever = static_cast<std::size_t>(-1);

std::atomic<std::size_t> writes_allowed{kNever};
std::atomic<bool> syncs_fail{false};
std::atomic<std::size_t> injected{0};

// The wrapped file: our header, then the real VFS's file in the same allocation.
struct FaultyFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_vfs* real_vfs() {
    static sqlite3_vfs* const vfs = sqlite3_vfs_find(nullptr);
    return vfs;
}

sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<FaultyFile*>(file)->real; }

// True when this write is to be refused (and counts it).
bool refuse_write() {
    std::size_t allowed = writes_allowed.load();
    while (allowed != kNever) {
        if (allowed == 0) {
            ++injected;
            return true;
        }
        if (writes_allowed.compare_exchange_weak(allowed, allowed - 1)) return false;
    }
    return false;
}

int do_close(sqlite3_file* file) {
    const int rc = real(file)->pMethods != nullptr ? real(file)->pMethods->xClose(real(file))
                                                   : SQLITE_OK;
    return rc;
}
int do_read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}
int do_write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    if (refuse_write()) return SQLITE_IOERR_WRITE;
    return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}
int do_truncate(sqlite3_file* file, sqlite3_int64 size) {
    return real(file)->pMethods->xTruncate(real(file), size);
}
int do_sync(sqlite3_file* file, int flags) {
    if (syncs_fail.load()) {
        ++injected;
        return SQLITE_IOERR_FSYNC;
    }
    return real(file)->pMethods->xSync(real(file), flags);
}
int do_file_size(sqlite3_file* file, sqlite3_int64* size) {
    return real(file)->pMethods->xFileSize(real(file), size);
}
int do_lock(sqlite3_file* file, int level) { return real(file)->pMethods->xLock(real(file), level); }
int do_unlock(sqlite3_file* file, int level) {
    return real(file)->pMethods->xUnlock(real(file), level);
}
int do_check_reserved_lock(sqlite3_file* file, int* out) {
    return real(file)->pMethods->xCheckReservedLock(real(file), out);
}
int do_file_control(sqlite3_file* file, int op, void* arg) {
    return real(file)->pMethods->xFileControl(real(file), op, arg);
}
int do_sector_size(sqlite3_file* file) { return real(file)->pMethods->xSectorSize(real(file)); }
int do_device_characteristics(sqlite3_file* file) {
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}
int do_shm_map(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
    return real(file)->pMethods->xShmMap(real(file), page, size, extend, out);
}
int do_shm_lock(sqlite3_file* file, int offset, int n, int flags) {
    return real(file)->pMethods->xShmLock(real(file), offset, n, flags);
}
void do_shm_barrier(sqlite3_file* file) { real(file)->pMethods->xShmBarrier(real(file)); }
int do_shm_unmap(sqlite3_file* file, int delete_flag) {
    return real(file)->pMethods->xShmUnmap(real(file), delete_flag);
}
// Memory-mapped reads are left off (xFetch answers no page), so every read goes through xRead.
int do_fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;
    return SQLITE_OK;
}
int do_unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

const sqlite3_io_methods kMethods = {
    3,           do_close,        do_read,        do_write,
    do_truncate, do_sync,         do_file_size,   do_lock,
    do_unlock,   do_check_reserved_lock, do_file_control, do_sector_size,
    do_device_characteristics, do_shm_map, do_shm_lock, do_shm_barrier,
    do_shm_unmap, do_fetch,       do_unfetch,
};

int do_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    auto* wrapped = reinterpret_cast<FaultyFile*>(file);
    wrapped->base.pMethods = nullptr;
    wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
    const int rc = real_vfs()->xOpen(real_vfs(), name, wrapped->real, flags, out_flags);
    // A file the real VFS could not open has no methods, and SQLite will not close it.
    if (wrapped->real->pMethods != nullptr) wrapped->base.pMethods = &kMethods;
    return rc;
}
int do_delete(sqlite3_vfs*, const char* name, int sync_dir) {
    return real_vfs()->xDelete(real_vfs(), name, sync_dir);
}
int do_access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return real_vfs()->xAccess(real_vfs(), name, flags, out);
}
int do_full_pathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return real_vfs()->xFullPathname(real_vfs(), name, size, out);
}
void* do_dl_open(sqlite3_vfs*, const char* name) { return real_vfs()->xDlOpen(real_vfs(), name); }
void do_dl_error(sqlite3_vfs*, int size, char* out) { real_vfs()->xDlError(real_vfs(), size, out); }
void (*do_dl_sym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return real_vfs()->xDlSym(real_vfs(), handle, symbol);
}
void do_dl_close(sqlite3_vfs*, void* handle) { real_vfs()->xDlClose(real_vfs(), handle); }
int do_randomness(sqlite3_vfs*, int size, char* out) {
    return real_vfs()->xRandomness(real_vfs(), size, out);
}
int do_sleep(sqlite3_vfs*, int microseconds) {
    return real_vfs()->xSleep(real_vfs(), microseconds);
}
int do_current_time(sqlite3_vfs*, double* out) {
    return real_vfs()->xCurrentTime(real_vfs(), out);
}
int do_get_last_error(sqlite3_vfs*, int size, char* out) {
    return real_vfs()->xGetLastError(real_vfs(), size, out);
}
int do_current_time_int64(sqlite3_vfs*, sqlite3_int64* out) {
    return real_vfs()->xCurrentTimeInt64(real_vfs(), out);
}

sqlite3_vfs make_vfs() {
    sqlite3_vfs vfs{};
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(sizeof(FaultyFile)) + real_vfs()->szOsFile;
    vfs.mxPathname = real_vfs()->mxPathname;
    vfs.zName = kName;
    vfs.xOpen = do_open;
    vfs.xDelete = do_delete;
    vfs.xAccess = do_access;
    vfs.xFullPathname = do_full_pathname;
    vfs.xDlOpen = do_dl_open;
    vfs.xDlError = do_dl_error;
    vfs.xDlSym = do_dl_sym;
    vfs.xDlClose = do_dl_close;
    vfs.xRandomness = do_randomness;
    vfs.xSleep = do_sleep;
    vfs.xCurrentTime = do_current_time;
    vfs.xGetLastError = do_get_last_error;
    vfs.xCurrentTimeInt64 = do_current_time_int64;
    return vfs;
}

}  // namespace

const char* name() {
    static std::once_flag once;
    static sqlite3_vfs vfs;
    std::call_once(once, [] {
        vfs = make_vfs();
        if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) {
            throw std::runtime_error("could not register the faulty SQLite VFS");
        }
    });
    return kName;
}

std::string uri(const std::filesystem::path& path) {
    std::string out = "file:";
    for (const unsigned char c : path.string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "?vfs=" + name();
}

void fail_writes_after(std::size_t pass) {
    injected = 0;
    writes_allowed = pass;
}

void fail_syncs() {
    injected = 0;
    syncs_fail = true;
}

void disarm() {
    writes_allowed = kNever;
    syncs_fail = false;
}

std::size_t faults_injected() { return injected.load(); }

}  // namespace vh::test::faulty_vfs
