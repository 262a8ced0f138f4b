// Text recognised on the screen: split into code, error, title and text blocks, and the whole
// analysis the screen handler reads.
#include "fuzz_support.hpp"
#include "vision/screen_analyzer.hpp"
#include "vision/ui_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = vh::fuzz::as_text(data, size);
    (void)vh::vision::UiParser::parse_raw_ocr(text);
    (void)vh::vision::ScreenAnalyzer::analyze(text);
    return 0;
}
