#pragma once
// Text recognition on a picture. An engine is made by a factory because making one can fail for
// reasons outside the program (no language data installed); the core then goes on without screen
// text.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace vh::platform {

// One recognised word and its box, in pixels of the recognised image (top-left origin). The
// coordinates are real numbers because some engines report sub-pixel boxes.
struct OcrWord {
    std::string text{};  // UTF-8
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    friend bool operator==(const OcrWord&, const OcrWord&) = default;
};

struct OcrLine {
    std::string text{};  // the line's words joined by single spaces, as the engine reports it
    std::vector<OcrWord> words{};

    friend bool operator==(const OcrLine&, const OcrLine&) = default;
};

// Lines in the engine's reading order.
struct OcrResult {
    std::vector<OcrLine> lines{};

    friend bool operator==(const OcrResult&, const OcrResult&) = default;
};

class OcrEngine {
public:
    virtual ~OcrEngine() = default;

    // Recognises the text in a PNG image (any PNG colour type the decoder reads). Blocks the
    // calling thread for the whole recognition.
    virtual Result<OcrResult> recognize(std::span<const std::uint8_t> png) = 0;
};

class OcrEngineFactory {
public:
    virtual ~OcrEngineFactory() = default;

    // A fresh engine for the user's language, or null when none can be made.
    virtual std::unique_ptr<OcrEngine> create() = 0;
};

}  // namespace vh::platform
