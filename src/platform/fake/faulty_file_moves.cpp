#include "platform/fake/faulty_file_moves.hpp"

#include "platform/files.hpp"

namespace vh::platform::fake {

void FaultyFileMoves::fail_path(const std::filesystem::path& from, std::string error) {
    std::lock_guard lock(mutex_);
    failing_paths_[from] = std::move(error);
}

void FaultyFileMoves::fail_call(Kind kind, std::size_t n, std::string error) {
    std::lock_guard lock(mutex_);
    failing_calls_[{kind, n}] = std::move(error);
}

void FaultyFileMoves::set_hook(Hook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

std::size_t FaultyFileMoves::calls(Kind kind) const {
    std::lock_guard lock(mutex_);
    const auto found = counts_.find(kind);
    return found == counts_.end() ? 0 : found->second;
}

std::optional<std::string> FaultyFileMoves::before(Kind kind, const std::filesystem::path& from,
                                                   const std::filesystem::path& to) {
    Hook hook;
    std::size_t n = 0;
    {
        std::lock_guard lock(mutex_);
        n = ++counts_[kind];
        hook = hook_;
    }
    if (hook) hook(kind, n, from, to);
    std::lock_guard lock(mutex_);
    if (auto found = failing_paths_.find(from); found != failing_paths_.end()) {
        return found->second;
    }
    if (auto found = failing_calls_.find({kind, n}); found != failing_calls_.end()) {
        return found->second;
    }
    return std::nullopt;
}

Result<void> FaultyFileMoves::rename_no_replace(const std::filesystem::path& from,
                                                const std::filesystem::path& to) {
    if (auto error = before(Kind::Rename, from, to)) return err(*error);
    return platform::rename_no_replace(from, to);
}

Result<void> FaultyFileMoves::copy_no_replace(const std::filesystem::path& from,
                                              const std::filesystem::path& to) {
    if (auto error = before(Kind::Copy, from, to)) return err(*error);
    return platform::copy_file_no_replace(from, to);
}

Result<void> FaultyFileMoves::remove_file(const std::filesystem::path& path) {
    if (auto error = before(Kind::Remove, path, {})) return err(*error);
    return platform::remove_file(path);
}

}  // namespace vh::platform::fake
