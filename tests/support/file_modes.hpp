#pragma once
// Permission bits of files for tests, and the process's umask set for a scope (children started
// meanwhile inherit it).

#include <sys/stat.h>

#include <filesystem>

namespace vh::test {

// The permission bits (links not followed); 0 when the entry cannot be read.
inline unsigned mode_of(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

}  // namespace vh::test
