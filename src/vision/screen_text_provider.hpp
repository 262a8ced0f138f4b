#pragma once
// Where the assistant gets the text visible on the screen from (recognised text, possibly
// cached). Never fails: without a reading the text is empty.

#include <string>

namespace vh::vision {

class ScreenTextProvider {
public:
    virtual ~ScreenTextProvider() = default;
    virtual std::string capture_screen_text() = 0;
};

// Used while no screen can be read.
class EmptyScreenTextProvider final : public ScreenTextProvider {
public:
    std::string capture_screen_text() override { return {}; }
};

}  // namespace vh::vision
