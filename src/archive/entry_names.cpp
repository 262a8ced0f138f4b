#include "archive/entry_names.hpp"

#include <sys/stat.h>

#include <deque>
#include <string>
#include <vector>

#include "archive/folder_walk.hpp"

namespace vh::archive {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinksFollowed = 40;

// The parts of a name, split at every separator (empty parts kept).
std::vector<std::string_view> split_parts(std::string_view name, std::string_view separators) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = name.find_first_of(separators, start);
        parts.push_back(name.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

bool is_link(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

Result<fs::path> entry_path(std::string_view name) {
    if (name.starts_with('/')) return err("is named with an absolute path");
    for (const std::string_view part : split_parts(name, "/\\")) {
        if (part == "..") return err("leaves the folder with \"..\"");
    }
    fs::path relative;
    for (const std::string_view part : split_parts(name, "/")) {
        if (!part.empty() && part != ".") relative /= std::string(part);
    }
    return relative;
}

bool link_stays_inside(const fs::path& root, const fs::path& link) {
    std::vector<std::string> walked;  // where the resolution stands, below the root
    for (const fs::path& part : link.parent_path()) walked.push_back(part.string());
    std::deque<std::string> pending{link.filename().string()};
    int followed = 0;
    while (!pending.empty()) {
        const std::string part = std::move(pending.front());
        pending.pop_front();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (walked.empty()) return false;
            walked.pop_back();
            continue;
        }
        fs::path here = root;
        for (const std::string& step : walked) here /= step;
        here /= part;
        if (!is_link(here)) {
            walked.push_back(part);
            continue;
        }
        if (++followed > kMaxLinksFollowed) return false;
        auto target = read_link(here);
        if (!target || target->empty() || target->starts_with('/')) return false;
        const std::vector<std::string_view> parts = split_parts(*target, "/");
        pending.insert(pending.begin(), parts.begin(), parts.end());
    }
    return true;
}

}  // namespace vh::archive
