#include "intelligence/code_analyzer.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "text/ascii.hpp"
#include "text/lines.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::intelligence::code_analyzer {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 5> kSkippedNames = {".git", "build", "target", ".gradle",
                                                            "node_modules"};
constexpr std::array<std::string_view, 11> kSearchedExtensions = {
    "rs", "dart", "js", "ts", "py", "json", "toml", "yaml", "xml", "html", "css"};
// Files are read in blocks of this size.
constexpr std::size_t kBlockBytes = 64 * 1024;

bool is_skipped(std::string_view name) {
    return std::find(kSkippedNames.begin(), kSkippedNames.end(), name) != kSkippedNames.end();
}

// ---------------------------------------------------------------------------------- the walk

enum class EntryKind { Folder, FolderLink, File };

struct Entry {
    const fs::directory_entry& entry;
    EntryKind kind;
    const std::string& relative;  // from the root, with "/"
    int depth;                    // of the folder that lists the entry (the root is 0)
};

struct Folder {
    fs::path path;
    std::string relative;  // "" for the root
    int depth = 0;
};

// What an entry is; none when its type cannot be read.
std::optional<EntryKind> kind_of(const fs::directory_entry& entry) {
    std::error_code error;
    const bool link = entry.is_symlink(error);
    if (error) return std::nullopt;
    if (link) {
        return entry.is_directory(error) ? EntryKind::FolderLink : EntryKind::File;
    }
    const bool folder = entry.is_directory(error);
    if (error) return std::nullopt;
    return folder ? EntryKind::Folder : EntryKind::File;
}

// Calls visit(const Entry&) for every entry under the root in walk order until it answers
// false. Folders deeper than max_open_depth are handed to visit but not opened.
template <class Visit>
void walk(const fs::path& root, int max_open_depth, Visit&& visit) {
    std::vector<Folder> stack{{root, std::string(), 0}};
    while (!stack.empty()) {
        const Folder folder = std::move(stack.back());
        stack.pop_back();
        std::error_code error;
        fs::directory_iterator entries(folder.path, error);
        for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
            const fs::directory_entry& entry = *entries;
            const std::string name = entry.path().filename().string();
            if (is_skipped(name) || !text::is_valid_utf8(name)) continue;
            const auto kind = kind_of(entry);
            if (!kind) continue;
            std::string relative = folder.relative.empty() ? name : folder.relative + "/" + name;
            if (!visit(Entry{entry, *kind, relative, folder.depth})) return;
            if (*kind == EntryKind::Folder && folder.depth + 1 <= max_open_depth) {
                stack.push_back({entry.path(), std::move(relative), folder.depth + 1});
            }
        }
    }
}

constexpr int kEveryDepth = std::numeric_limits<int>::max() - 1;

bool root_exists(const std::string& root) {
    std::error_code error;
    return fs::exists(root, error);
}

// ---------------------------------------------------------------------------------- the search

bool is_searched(const fs::path& file) {
    const std::string extension = file.extension().string();
    if (extension.size() < 2) return false;  // none, or a bare dot
    const std::string_view bare = std::string_view(extension).substr(1);
    return std::find(kSearchedExtensions.begin(), kSearchedExtensions.end(), bare) !=
           kSearchedExtensions.end();
}

// The first place at or after `from` where `c` occurs; the end of the text when it does not.
std::size_t next_of(std::string_view text, std::size_t from, char c) {
    const void* found = std::memchr(text.data() + from, c, text.size() - from);
    return found == nullptr ? text.size()
                            : static_cast<std::size_t>(static_cast<const char*>(found) -
                                                       text.data());
}

// Whether ASCII `text`, lower-cased, contains `lowered` (ASCII, lower case, not empty). The
// candidates are the places of the first character in either case, found with memchr; each
// case's next place is looked up again only once it is used.
bool contains_ascii_folded(std::string_view text, std::string_view lowered) {
    const char first = lowered.front();
    const char upper = first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
    if (text.size() < lowered.size()) return false;
    const std::size_t last_start = text.size() - lowered.size();
    std::size_t next_lower = next_of(text, 0, first);
    std::size_t next_upper = upper == first ? text.size() : next_of(text, 0, upper);
    while (true) {
        const std::size_t at = std::min(next_lower, next_upper);
        if (at > last_start) return false;
        bool same = true;
        for (std::size_t i = 1; i < lowered.size() && same; ++i) {
            same = text::ascii_lower(text[at + i]) == lowered[i];
        }
        if (same) return true;
        if (at == next_lower) next_lower = next_of(text, at + 1, first);
        if (at == next_upper) next_upper = next_of(text, at + 1, upper);
    }
}

// Whether the full lower case of `line` (valid UTF-8) contains `lowered` (already lower case).
// An ASCII line (most source) is compared in place, byte by lower-cased byte, which gives the
// same answer as the Unicode mapping without a lower-cased copy.
bool contains_lowered(std::string_view line, bool line_is_ascii, std::string_view lowered,
                      bool lowered_is_ascii) {
    if (lowered.empty()) return true;
    if (!line_is_ascii) return text::to_lower(line).find(lowered) != std::string::npos;
    if (!lowered_is_ascii) return false;  // ASCII never lower-cases to anything else
    return contains_ascii_folded(line, lowered);
}

class Search {
public:
    explicit Search(std::string_view query)
        : query_(text::to_lower(text::utf8_lossy(query))),
          query_ascii_(text::is_ascii(query_)),
          block_(kBlockBytes) {}

    bool full() const { return hits_.size() >= kMaxSearchHits; }
    std::vector<std::string> take() { return std::move(hits_); }

    // Adds the file's matching lines while there is room. The file is read block by block and
    // its hits wait aside until the whole file has proved to be UTF-8; once the room is used up
    // the rest is still read, for that proof only.
    void scan_file(const fs::path& file, const std::string& relative) {
        std::ifstream stream(file, std::ios::binary);
        if (!stream) return;
        const std::size_t room = kMaxSearchHits - hits_.size();
        std::vector<std::string> waiting;
        std::size_t number = 0;
        bool valid = true;
        auto on_line = [&](std::string_view line) {
            ++number;
            if (!valid) return;
            const bool ascii = text::is_ascii(line);
            if (!ascii && !text::is_valid_utf8(line)) {
                valid = false;
                return;
            }
            if (waiting.size() < room && contains_lowered(line, ascii, query_, query_ascii_)) {
                waiting.push_back(relative + ":" + std::to_string(number) + ": " +
                                  text::trim(line));
            }
        };
        text::LineAssembler lines;
        while (valid) {
            stream.read(block_.data(), static_cast<std::streamsize>(block_.size()));
            const auto got = static_cast<std::size_t>(stream.gcount());
            if (got == 0) break;
            const std::string_view block(block_.data(), got);
            if (holds_no_hit(lines.open_line(), block)) {
                if (const auto passed = lines.pass_ascii(block)) {
                    number += *passed;
                    continue;
                }
            }
            lines.feed(block, on_line);
        }
        if (stream.bad()) return;
        lines.finish(on_line);
        if (!valid) return;
        for (auto& hit : waiting) hits_.push_back(std::move(hit));
    }

private:
    // Whether no line the block completes can be a hit, given an ASCII query and open line:
    // neither the block nor the line that straddles its start holds the query. When the block
    // is ASCII too (so valid UTF-8; pass_ascii checks), its lines need no look one by one: the
    // common case of a long source file.
    bool holds_no_hit(std::string_view open, std::string_view block) const {
        if (!query_ascii_ || query_.empty() || open.size() > kBlockBytes) return false;
        if (!text::is_ascii(open)) return false;
        if (contains_ascii_folded(block, query_)) return false;
        if (open.empty()) return true;
        std::string straddling(open);
        straddling.append(block.substr(0, block.find('\n')));
        return !contains_ascii_folded(straddling, query_);
    }

    std::string query_;
    bool query_ascii_;
    std::vector<char> block_;
    std::vector<std::string> hits_;
};

}  // namespace

std::vector<std::string> list_project_files(const std::string& root) {
    std::vector<std::string> files;
    // Every listed path begins with the root, so a root that is not text lists nothing.
    if (!root_exists(root) || !text::is_valid_utf8(root)) return files;
    walk(root, kEveryDepth, [&](const Entry& found) {
        if (found.kind == EntryKind::File) files.push_back(found.entry.path().string());
        return true;
    });
    return files;
}

std::vector<std::string> read_structure(const std::string& root) {
    if (!root_exists(root)) return {"Path '" + text::utf8_lossy(root) + "' does not exist."};
    std::vector<std::string> lines;
    walk(root, kStructureDepth, [&](const Entry& found) {
        std::string line(static_cast<std::size_t>(found.depth) * 2, ' ');
        if (found.kind == EntryKind::File) {
            std::error_code error;
            std::uintmax_t size = found.entry.file_size(error);
            if (error) size = 0;
            line += "[F] " + found.relative + " (" + std::to_string(size) + " bytes)";
        } else {
            line += "[D] " + found.relative;
        }
        lines.push_back(std::move(line));
        return true;
    });
    return lines;
}

std::vector<std::string> search_codebase(const std::string& root, std::string_view query) {
    Search search(query);
    walk(root, kEveryDepth, [&](const Entry& found) {
        std::error_code error;
        if (found.kind == EntryKind::File && is_searched(found.entry.path()) &&
            found.entry.is_regular_file(error)) {
            search.scan_file(found.entry.path(), found.relative);
        }
        return !search.full();
    });
    return search.take();
}

}  // namespace vh::intelligence::code_analyzer
