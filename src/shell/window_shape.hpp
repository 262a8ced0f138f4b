#pragma once
// The part of a transparent window that its page draws, as the page reports it: a list of
// rounded rectangles in the window's logical pixels (a circle is a square whose radius is half
// its side). The desktop shell turns it into pixel rectangles for the window's input shape
// and, without a compositing manager, its bounding shape, so what the page leaves transparent
// neither shows nor takes clicks.

#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"

namespace vh::shell {

struct RoundedRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double radius = 0;

    friend bool operator==(const RoundedRect&, const RoundedRect&) = default;
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

using WindowShape = std::vector<RoundedRect>;

// The most parts a shape may have, and the largest coordinate or length accepted.
inline constexpr std::size_t kMaxShapeParts = 32;
inline constexpr double kMaxShapeLength = 16384;

// {"parts": [{"x", "y", "width", "height", "radius"?}, ...]}: every number finite, x and y
// within +-kMaxShapeLength, width and height above 0 and at most kMaxShapeLength, radius from
// 0 (the default) and clamped to half the shorter side. Anything else is an error naming it.
Result<WindowShape> parse_window_shape(const Json& args);

// The pixels a shape covers: each part widened to whole pixels, its corners cut row by row
// (a pixel row is kept from where the corner's circle crosses the row's middle), rows with
// the same extent joined. Parts are listed one after another; overlaps are left to the region.
std::vector<PixelRect> shape_pixels(const WindowShape& shape);

}  // namespace vh::shell
