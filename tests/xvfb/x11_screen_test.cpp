// The displays of the test screen and pictures of them, raw and as PNG.

#include "x11_fixture.hpp"

#include <png.h>

#include "platform/png.hpp"

namespace vh::test {
namespace {

using X11ScreenTest = X11Test;

std::array<std::uint8_t, 4> pixel(const std::uint8_t* bytes, std::uint32_t width, int x, int y) {
    const auto* p = bytes + (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST_F(X11ScreenTest, TheTestScreenIsOneFullHdDisplay) {
    const auto displays = desktop_.screen->list_displays();
    ASSERT_TRUE(displays) << displays.error();
    ASSERT_EQ(displays->size(), 1u);
    const auto& display = displays->front();
    EXPECT_EQ(display.x, 0);
    EXPECT_EQ(display.y, 0);
    EXPECT_EQ(display.width, 1920);
    EXPECT_EQ(display.height, 1080);
}

TEST_F(X11ScreenTest, CaptureShowsTheWindowColourAndSurvivesPng) {
    auto alpha = make_alpha();
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(desktop_.window_system->set_foreground(alpha->id()));
    ASSERT_TRUE(alpha->wait_focused());
    const auto displays = desktop_.screen->list_displays();
    ASSERT_TRUE(displays && !displays->empty());

    const std::array<std::uint8_t, 4> red{0xCC, 0x33, 0x33, 0xFF};
    std::optional<platform::RgbaImage> picture;
    // The window manager may still be drawing the frame when the focus arrives.
    EXPECT_TRUE(eventually([&] {
        auto shot = desktop_.screen->capture(displays->front());
        if (!shot) return false;
        picture = std::move(*shot);
        return pixel(picture->bytes.data(), picture->width, 300, 250) == red;
    }));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 1920u);
    EXPECT_EQ(picture->height, 1080u);
    EXPECT_EQ(picture->bytes.size(), 1920u * 1080u * 4u);

    const auto encoded = platform::encode_png(*picture);
    ASSERT_TRUE(encoded) << encoded.error();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&image, encoded->data(), encoded->size()), 0);
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr), 0);
    EXPECT_EQ(image.width, 1920u);
    EXPECT_EQ(image.height, 1080u);
    EXPECT_EQ(pixel(decoded.data(), image.width, 300, 250), red);
}

TEST_F(X11ScreenTest, RectangleOutsideTheScreenIsAnError) {
    const platform::DisplayInfo outside{.id = 9, .x = 1900, .y = 0, .width = 100, .height = 100};
    const auto shot = desktop_.screen->capture(outside);
    ASSERT_FALSE(shot);
    EXPECT_FALSE(shot.error().empty());
    const platform::DisplayInfo empty{.id = 9, .width = 0, .height = 10};
    EXPECT_FALSE(desktop_.screen->capture(empty));
}

}  // namespace
}  // namespace vh::test
