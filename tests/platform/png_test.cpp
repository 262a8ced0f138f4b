#include "platform/png.hpp"

#include <gtest/gtest.h>

#include <png.h>

namespace vh::platform {
namespace {

// A picture whose every byte differs from its neighbours, alpha included.
RgbaImage gradient(std::uint32_t width, std::uint32_t height) {
    RgbaImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    for (std::size_t i = 0; i < image.bytes.size(); ++i) {
        image.bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 4);
    }
    return image;
}

// The PNG decoded back to RGBA; an empty picture when libpng rejects it.
RgbaImage decode(const std::vector<std::uint8_t>& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return {};
    image.format = PNG_FORMAT_RGBA;
    RgbaImage out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (png_image_finish_read(&image, nullptr, out.bytes.data(), 0, nullptr) == 0) return {};
    return out;
}

TEST(EncodePng, DecodesBackToTheSamePixelsAtEveryLevel) {
    const RgbaImage picture = gradient(37, 11);
    for (const int level : {0, 1, 6, 9}) {
        SCOPED_TRACE(level);
        const auto png = encode_png(picture, level);
        ASSERT_TRUE(png) << png.error();
        ASSERT_GE(png->size(), 8u);
        EXPECT_EQ(std::vector<std::uint8_t>(png->begin(), png->begin() + 8),
                  (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
        EXPECT_EQ(decode(*png), picture);
    }
}

TEST(EncodePng, HigherLevelIsNotLargerOnFlatContent) {
    RgbaImage flat{640, 480, std::vector<std::uint8_t>(640u * 480u * 4u, 0x80)};
    const auto stored = encode_png(flat, 0);
    const auto fast = encode_png(flat, 1);
    ASSERT_TRUE(stored && fast);
    EXPECT_LT(fast->size(), stored->size() / 10);
    EXPECT_EQ(decode(*fast), flat);
}

TEST(EncodePng, RejectsPicturesItCannotEncode) {
    struct Case {
        const char* name;
        RgbaImage image;
        int level;
        const char* error;
    };
    const Case cases[] = {
        {"no width", {0, 4, {}}, 1, "Cannot encode an empty picture"},
        {"no height", {4, 0, {}}, 1, "Cannot encode an empty picture"},
        {"short bytes", {2, 2, std::vector<std::uint8_t>(15)}, 1,
         "The picture's bytes do not match its size"},
        {"level below", gradient(2, 2), -1, "PNG compression level must be 0 to 9"},
        {"level above", gradient(2, 2), 10, "PNG compression level must be 0 to 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto png = encode_png(c.image, c.level);
        ASSERT_FALSE(png);
        EXPECT_EQ(png.error(), c.error);
    }
}

}  // namespace
}  // namespace vh::platform
