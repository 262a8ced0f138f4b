// Text recognised on the screen, split into code, error, title and text blocks.
#include "fuzz_support.hpp"
#include "vision/ui_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)vh::vision::UiParser::parse_raw_ocr(vh::fuzz::as_text(data, size));
    return 0;
}
