#include "vision/screen_analyzer.hpp"

#include <vector>

#include "text/lines.hpp"
#include "text/unicode.hpp"
#include "vision/ui_parser.hpp"

namespace vh::vision {
namespace {

// Without error blocks, the text lines that read like a failure.
std::optional<std::string> error_looking_lines(const std::string& text) {
    std::vector<std::string> found;
    for (const std::string_view line : text::split_lines(text)) {
        const std::string lower = text::to_lower(line);
        if (lower.find("error") != lower.npos || lower.find("exception") != lower.npos ||
            lower.find("failed") != lower.npos) {
            found.push_back(text::trim(line));
        }
    }
    if (found.empty()) return std::nullopt;
    return join_lines(found);
}

}  // namespace

ScreenAnalysis ScreenAnalyzer::analyze(std::string_view text) {
    ScreenAnalysis analysis;
    analysis.raw_text = std::string(text);
    std::vector<std::string> errors;
    std::vector<std::string> texts;
    for (UiBlock& block : UiParser::parse_raw_ocr(text)) {
        if (block.block_type == "code") {
            // The longest, and the later of two equally long ones.
            if (!analysis.active_code || block.content.size() >= analysis.active_code->size()) {
                analysis.active_code = std::move(block.content);
            }
        } else if (block.block_type == "title" && !analysis.title) {
            analysis.title = std::move(block.content);
        } else if (block.block_type == "error") {
            errors.push_back(std::move(block.content));
        } else {
            texts.push_back(std::move(block.content));
        }
    }
    analysis.text_content = join_lines(texts);
    analysis.error_context =
        errors.empty() ? error_looking_lines(analysis.text_content) : join_lines(errors);
    return analysis;
}

}  // namespace vh::vision
