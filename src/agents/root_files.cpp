#include "agents/root_files.hpp"

#include <system_error>

namespace vh::agents {
namespace {

namespace fs = std::filesystem;

template <class OnFile>
void each_root_file(const fs::path& folder, OnFile on_file) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return;
    for (const auto end = fs::directory_iterator(); entries != end; entries.increment(error)) {
        std::error_code unreadable;
        if (entries->is_regular_file(unreadable)) on_file(entries->path());
    }
}

}  // namespace

std::vector<fs::path> list_root_files(const fs::path& folder) {
    std::vector<fs::path> files;
    each_root_file(folder, [&files](const fs::path& file) { files.push_back(file); });
    return files;
}

std::size_t count_root_files(const fs::path& folder) {
    std::size_t count = 0;
    each_root_file(folder, [&count](const fs::path&) { ++count; });
    return count;
}

}  // namespace vh::agents
