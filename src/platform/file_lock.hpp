#pragma once
// A lock between processes on a file: an advisory lock (flock) on the open file, held until its
// owner goes away or the process ends. Its descriptor is not inherited, so a program the
// assistant starts never keeps the lock after the assistant has ended.

#include <filesystem>
#include <optional>

#include "core/result.hpp"

namespace vh::platform {

class FileLock {
public:
    FileLock() = default;
    explicit FileLock(int fd) : fd_(fd) {}
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    void release();

    int fd_ = -1;
};

// Takes the lock on `file` without waiting, creating the file (mode 0600, whatever the umask)
// when it is missing. None when another holder has it, in this process or another; the
// system's text when the file cannot be opened or locked.
Result<std::optional<FileLock>> try_lock_file(const std::filesystem::path& file);

}  // namespace vh::platform
