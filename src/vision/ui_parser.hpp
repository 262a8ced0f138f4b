#pragma once
// Cuts recognised screen text into typed blocks by line rules: code, error, title and text.

#include <string>
#include <string_view>
#include <vector>

namespace vh::vision {

struct UiBlock {
    std::string block_type;  // "code", "error", "title" or "text"
    std::string content;     // trimmed lines joined by line feeds; one line for error and title

    friend bool operator==(const UiBlock&, const UiBlock&) = default;
};

// The lines joined by single line feeds, none at the end.
std::string join_lines(const std::vector<std::string>& lines);

namespace UiParser {

// The blocks in screen order. Blank lines are skipped without ending a block.
std::vector<UiBlock> parse_raw_ocr(std::string_view text);

// Appends the pending code lines as one "code" block, then the pending text lines as one
// "text" block, and empties both lists.
void flush_blocks(std::vector<UiBlock>& blocks, std::vector<std::string>& code_lines,
                  std::vector<std::string>& text_lines);

}  // namespace UiParser

}  // namespace vh::vision
