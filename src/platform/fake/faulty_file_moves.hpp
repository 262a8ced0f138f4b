#pragma once
// File moves that do the real operation on the (temporary) file system, but can be told to fail
// a call, by its source path or as the n-th call of a kind, with a given error text; a hook runs
// before each call (to pause, cancel or block a job at an exact point). Safe to use from
// several threads.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <utility>

#include "platform/file_moves.hpp"

namespace vh::platform::fake {

class FaultyFileMoves final : public FileMoves {
public:
    enum class Kind { Rename, Copy, Remove };
    // The kind, the 1-based number of this call of that kind, the source and the target (empty
    // for a removal).
    using Hook = std::function<void(Kind, std::size_t, const std::filesystem::path&,
                                    const std::filesystem::path&)>;

    // Calls whose source is this path fail with the text, doing nothing.
    void fail_path(const std::filesystem::path& from, std::string error);
    // The n-th call (1-based) of the kind fails with the text, doing nothing.
    void fail_call(Kind kind, std::size_t n, std::string error);
    void set_hook(Hook hook);

    Result<void> rename_no_replace(const std::filesystem::path& from,
                                   const std::filesystem::path& to) override;
    Result<void> copy_no_replace(const std::filesystem::path& from,
                                 const std::filesystem::path& to) override;
    Result<void> remove_file(const std::filesystem::path& path) override;

    std::size_t calls(Kind kind) const;

private:
    // Counts the call, runs the hook (no lock held), then gives the injected error, if any.
    std::optional<std::string> before(Kind kind, const std::filesystem::path& from,
                                      const std::filesystem::path& to);

    mutable std::mutex mutex_;
    std::map<std::filesystem::path, std::string> failing_paths_;
    std::map<std::pair<Kind, std::size_t>, std::string> failing_calls_;
    std::map<Kind, std::size_t> counts_;
    Hook hook_;
};

}  // namespace vh::platform::fake
