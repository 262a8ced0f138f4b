#pragma once
// A screen-text provider for tests: gives back the scripted text and counts the reads.

#include <string>
#include <utility>

#include "vision/screen_text_provider.hpp"

namespace vh::vision::fake {

class FakeScreenTextProvider : public ScreenTextProvider {
public:
    explicit FakeScreenTextProvider(std::string text = {}) : text_(std::move(text)) {}

    std::string capture_screen_text() override {
        ++reads_;
        return text_;
    }

    void set_text(std::string text) { text_ = std::move(text); }
    int reads() const { return reads_; }

private:
    std::string text_;
    int reads_ = 0;
};

}  // namespace vh::vision::fake
