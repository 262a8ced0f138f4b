#pragma once
// Screen capture: the displays the system knows and a full-resolution picture of one of them.

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace vh::platform {

struct DisplayInfo {
    std::uint32_t id = 0;  // the backend's own handle, stable while the display is attached
    std::string name{};    // "HDMI-1", "\\.\DISPLAY1"; may be empty
    int x = 0;             // position of the top-left corner on the virtual desktop
    int y = 0;
    int width = 0;  // in pixels
    int height = 0;
    bool primary = false;

    friend bool operator==(const DisplayInfo&, const DisplayInfo&) = default;
};

// Pixels row by row from the top-left corner, four bytes each (red, green, blue, alpha, 8 bits a
// channel), with no padding: bytes.size() == width * height * 4.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bytes{};

    friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

class Screen {
public:
    virtual ~Screen() = default;

    // Every attached display, in the order the system enumerates them (the primary one is not
    // necessarily first). An empty list is not an error.
    virtual Result<std::vector<DisplayInfo>> list_displays() = 0;

    // The display's whole picture at full resolution, as one of list_displays() gave it.
    virtual Result<RgbaImage> capture(const DisplayInfo& display) = 0;
};

}  // namespace vh::platform
