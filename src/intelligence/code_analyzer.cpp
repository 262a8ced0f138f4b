#include "intelligence/code_analyzer.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <utility>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::intelligence::code_analyzer {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 5> kSkippedNames = {".git", "build", "target", ".gradle",
                                                            "node_modules"};
constexpr std::array<std::string_view, 11> kSearchedExtensions = {
    "rs", "dart", "js", "ts", "py", "json", "toml", "yaml", "xml", "html", "css"};

bool is_skipped(std::string_view name) {
    return std::find(kSkippedNames.begin(), kSkippedNames.end(), name) != kSkippedNames.end();
}

bool is_searched(const fs::path& file) {
    const std::string extension = file.extension().string();
    if (extension.size() < 2) return false;  // none, or a bare dot
    const std::string_view bare = std::string_view(extension).substr(1);
    return std::find(kSearchedExtensions.begin(), kSearchedExtensions.end(), bare) !=
           kSearchedExtensions.end();
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the full lower case of `text` contains `lowered` (already lower case). Text that is all
// ASCII (most source) is compared in place, byte by lower-cased byte, which gives the same answer
// as the Unicode mapping without a lower-cased copy.
bool contains_lowered(std::string_view text, std::string_view lowered, bool lowered_is_ascii) {
    if (lowered.empty()) return true;
    if (!is_ascii(text)) return text::to_lower(text).find(lowered) != std::string::npos;
    if (!lowered_is_ascii) return false;  // ASCII never lower-cases to anything else
    return std::search(text.begin(), text.end(), lowered.begin(), lowered.end(),
                       [](char a, char b) { return ascii_lower(a) == b; }) != text.end();
}

// The whole file, read in one piece of its size.
std::optional<std::string> read_whole(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary | std::ios::ate);
    if (!stream) return std::nullopt;
    const std::streamoff size = stream.tellg();
    if (size < 0) return std::nullopt;
    stream.seekg(0);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    stream.read(bytes.data(), size);
    bytes.resize(static_cast<std::size_t>(stream.gcount()));  // a file that shrank meanwhile
    if (stream.bad()) return std::nullopt;
    return bytes;
}

class Search {
public:
    explicit Search(std::string_view query)
        : query_(text::to_lower(query)), query_ascii_(is_ascii(query_)) {}

    bool full() const { return hits_.size() >= kMaxSearchHits; }
    std::vector<std::string> take() { return std::move(hits_); }

    // Adds the file's matching lines until the search is full.
    void scan_file(const fs::path& file, const std::string& relative) {
        const auto content = read_whole(file);
        if (!content || !text::is_valid_utf8(*content)) return;
        if (!contains_lowered(*content, query_, query_ascii_)) return;
        std::string_view rest = *content;
        for (std::size_t number = 1; !rest.empty() && !full(); ++number) {
            const auto feed = rest.find('\n');
            std::string_view line = rest.substr(0, feed);
            rest = feed == std::string_view::npos ? std::string_view() : rest.substr(feed + 1);
            if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
            if (contains_lowered(line, query_, query_ascii_)) {
                hits_.push_back(relative + ":" + std::to_string(number) + ": " + text::trim(line));
            }
        }
    }

private:
    std::string query_;
    bool query_ascii_;
    std::vector<std::string> hits_;
};

struct Folder {
    fs::path path;
    std::string relative;  // "" for the root
};

}  // namespace

std::vector<std::string> search_codebase(const std::string& root, std::string_view query) {
    Search search(query);
    std::vector<Folder> stack{{fs::path(root), std::string()}};
    while (!stack.empty() && !search.full()) {
        const Folder folder = std::move(stack.back());
        stack.pop_back();
        std::error_code error;
        fs::directory_iterator entries(folder.path, error);
        for (; !error && entries != fs::directory_iterator() && !search.full();
             entries.increment(error)) {
            const fs::directory_entry& entry = *entries;
            const std::string name = entry.path().filename().string();
            if (is_skipped(name) || !text::is_valid_utf8(name)) continue;
            const std::string relative =
                folder.relative.empty() ? name : folder.relative + "/" + name;
            std::error_code status_error;
            if (entry.is_symlink(status_error)) {
                if (entry.is_regular_file(status_error) && is_searched(entry.path())) {
                    search.scan_file(entry.path(), relative);
                }
            } else if (entry.is_directory(status_error)) {
                stack.push_back({entry.path(), relative});
            } else if (entry.is_regular_file(status_error) && is_searched(entry.path())) {
                search.scan_file(entry.path(), relative);
            }
        }
    }
    return search.take();
}

}  // namespace vh::intelligence::code_analyzer
