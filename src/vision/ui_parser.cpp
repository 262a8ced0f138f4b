#include "vision/ui_parser.hpp"

#include <algorithm>
#include <array>

#include "text/lines.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::vision {
namespace {

// Title lines are short: below this many bytes.
constexpr std::size_t kTitleBytes = 50;

bool contains_any(std::string_view line, std::initializer_list<std::string_view> needles) {
    return std::any_of(needles.begin(), needles.end(),
                       [&](std::string_view needle) { return line.find(needle) != line.npos; });
}

bool is_code_line(std::string_view line) {
    return line.find_first_of(";{}") != line.npos ||
           contains_any(line, {"=>", "import ", "pub ", "fn ", "const ", "let ", "class ",
                               "return "}) ||
           line.starts_with("#include") || line.starts_with("def ") ||
           line.starts_with("package ");
}

bool is_error_line(std::string_view line) {
    return contains_any(text::to_lower(line), {"exception", "error:", "failed:", "traceback",
                                               "stack trace", "unhandled"});
}

// Short, and every letter in it upper case (a line without letters qualifies).
bool is_title_line(std::string_view line) {
    if (line.size() >= kTitleBytes) return false;
    for (std::size_t pos = 0; pos < line.size();) {
        const char32_t cp = text::next_code_point(line, pos);
        if (text::is_alphabetic(cp) && !text::is_upper(cp)) return false;
    }
    return true;
}

// Appends the pending lines as one block of the type and empties them.
void flush_one(std::vector<UiBlock>& blocks, std::vector<std::string>& lines,
               const char* block_type) {
    if (lines.empty()) return;
    blocks.push_back(UiBlock{block_type, join_lines(lines)});
    lines.clear();
}

}  // namespace

std::string join_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        out += lines[i];
    }
    return out;
}

void UiParser::flush_blocks(std::vector<UiBlock>& blocks, std::vector<std::string>& code_lines,
                            std::vector<std::string>& text_lines) {
    flush_one(blocks, code_lines, "code");
    flush_one(blocks, text_lines, "text");
}

std::vector<UiBlock> UiParser::parse_raw_ocr(std::string_view raw) {
    std::vector<UiBlock> blocks;
    std::vector<std::string> code_lines;
    std::vector<std::string> text_lines;
    for (const std::string_view raw_line : text::split_lines(raw)) {
        std::string line = text::trim(text::utf8_lossy(raw_line));
        if (line.empty()) continue;
        if (is_error_line(line)) {
            flush_blocks(blocks, code_lines, text_lines);
            blocks.push_back(UiBlock{"error", std::move(line)});
        } else if (is_code_line(line)) {
            flush_one(blocks, text_lines, "text");
            code_lines.push_back(std::move(line));
        } else {
            flush_one(blocks, code_lines, "code");
            if (is_title_line(line)) {
                flush_blocks(blocks, code_lines, text_lines);
                blocks.push_back(UiBlock{"title", std::move(line)});
            } else {
                text_lines.push_back(std::move(line));
            }
        }
    }
    flush_blocks(blocks, code_lines, text_lines);
    return blocks;
}

}  // namespace vh::vision
