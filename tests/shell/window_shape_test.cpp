#include "shell/window_shape.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vh::shell {
namespace {

Json part(double x, double y, double width, double height) {
    return Json{{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

Json with(Json base, const char* key, Json value) {
    base[key] = std::move(value);
    return base;
}

TEST(WindowShape, ParsesPartsAndClampsTheRadius) {
    const Json args{{"parts",
                     {with(part(28, 28, 80, 80), "radius", 40), part(1.5, 2, 3, 2),
                      with(part(0, 0, 380, 160), "radius", 500)}}};
    const auto shape = parse_window_shape(args);
    ASSERT_TRUE(shape) << shape.error();
    EXPECT_EQ(*shape, (WindowShape{{28, 28, 80, 80, 40}, {1.5, 2, 3, 2, 0}, {0, 0, 380, 160, 80}}));
    const auto empty = parse_window_shape(Json{{"parts", Json::array()}});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(WindowShape, RefusesWhatIsNotAShapeNamingTheFault) {
    Json too_many = Json::array();
    for (std::size_t i = 0; i <= kMaxShapeParts; ++i) too_many.push_back(part(0, 0, 1, 1));
    struct Case {
        Json args;
        const char* error;
    };
    const Case cases[] = {
        {Json::object(), "a shape needs a list of parts"},
        {Json{{"parts", "circle"}}, "a shape needs a list of parts"},
        {Json{{"parts", too_many}}, "a shape has too many parts"},
        {Json{{"parts", {1}}}, "a shape part is not an object"},
        {Json{{"parts", {Json{{"x", 0}, {"y", 0}, {"width", 5}}}}}, "a shape part has no height"},
        {Json{{"parts", {with(part(0, 0, 5, 5), "width", "5")}}},
         "a shape part's width is not a number"},
        {Json{{"parts", {part(0, 0, 0, 5)}}}, "a shape part's size is out of range"},
        {Json{{"parts", {part(0, 0, 5, 20000)}}}, "a shape part's size is out of range"},
        {Json{{"parts", {part(-20000, 0, 5, 5)}}}, "a shape part lies too far out"},
        {Json{{"parts", {with(part(0, 0, 5, 5), "radius", -1)}}},
         "a shape part's radius is negative"},
    };
    for (const auto& c : cases) {
        const auto shape = parse_window_shape(c.args);
        ASSERT_FALSE(shape) << c.args.dump();
        EXPECT_EQ(shape.error(), c.error) << c.args.dump();
    }
}

TEST(WindowShape, PixelsCoverEachPartWithItsCornersCutRowByRow) {
    struct Case {
        const char* name;
        WindowShape shape;
        std::vector<PixelRect> pixels;
    };
    const Case cases[] = {
        {"a square widened to whole pixels", {{1.5, 2, 3, 2, 0}}, {{1, 2, 4, 2}}},
        {"a circle of four pixels", {{0, 0, 4, 4, 2}}, {{1, 0, 2, 1}, {0, 1, 4, 2}, {1, 3, 2, 1}}},
        {"two parts one after another",
         {{0, 0, 2, 2, 0}, {10, 10, 3, 1, 0}},
         {{0, 0, 2, 2}, {10, 10, 3, 1}}},
        {"no parts", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shape_pixels(c.shape), c.pixels) << c.name;
    }
}

TEST(WindowShape, TheOrbsCircleIsRoundSymmetricAndInsideItsBox) {
    const auto pixels = shape_pixels({{28, 28, 80, 80, 40}});
    long area = 0;
    for (const auto& rect : pixels) {
        EXPECT_GE(rect.x, 28);
        EXPECT_GE(rect.y, 28);
        EXPECT_LE(rect.y + rect.height, 108);
        // Centred on the orb's middle column.
        EXPECT_EQ(rect.x - 28, 108 - (rect.x + rect.width)) << rect.y;
        area += static_cast<long>(rect.width) * rect.height;
    }
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels.front().y, 28);
    EXPECT_LT(pixels.front().width, 20);
    const double circle = std::numbers::pi * 40 * 40;
    EXPECT_NEAR(static_cast<double>(area), circle, circle * 0.02);
}

TEST(WindowShape, ARoundedCardKeepsItsStraightMiddleAsOneRectangle) {
    const auto pixels = shape_pixels({{0, 0, 380, 160, 20}});
    // The full-width rows, those the corners do not reach and the ones they barely touch.
    const auto full = std::find_if(pixels.begin(), pixels.end(),
                                   [](const PixelRect& rect) { return rect.width == 380; });
    ASSERT_NE(full, pixels.end());
    EXPECT_EQ(full->x, 0);
    EXPECT_LE(full->y, 20);
    EXPECT_GE(full->y + full->height, 140);
    EXPECT_EQ(std::count_if(pixels.begin(), pixels.end(),
                            [](const PixelRect& rect) { return rect.width == 380; }),
              1);
    // Only the corner rows need rectangles of their own.
    EXPECT_LE(pixels.size(), 41U);
    EXPECT_GT(pixels.front().x, 0);
}

}  // namespace
}  // namespace vh::shell
