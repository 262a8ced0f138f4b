#pragma once
// What the screen text holds for the assistant: the likeliest code snippet, the error lines
// and a title, from the blocks of the UI parser.

#include <optional>
#include <string>
#include <string_view>

namespace vh::vision {

struct ScreenAnalysis {
    std::string raw_text;
    std::optional<std::string> title;          // the first title block
    std::optional<std::string> active_code;    // the longest code block, the later on a tie
    std::optional<std::string> error_context;  // the error blocks, else error-looking text lines
    std::string text_content;  // text blocks and the later title blocks, in screen order

    friend bool operator==(const ScreenAnalysis&, const ScreenAnalysis&) = default;
};

namespace ScreenAnalyzer {

ScreenAnalysis analyze(std::string_view text);

}  // namespace ScreenAnalyzer

}  // namespace vh::vision
