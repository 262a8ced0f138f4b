#include "platform/png.hpp"

#include <png.h>

#include <cstring>
#include <new>
#include <string>

namespace vh::platform {
namespace {

struct WriteState {
    std::vector<std::uint8_t>* out = nullptr;
    char error[128] = {};
};

void fail(png_structp png, const char* message) {
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    std::strncpy(state->error, message, sizeof state->error - 1);
    png_longjmp(png, 1);
}

void on_error(png_structp png, png_const_charp message) { fail(png, message); }

void on_warning(png_structp, png_const_charp) {}

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    bool appended = true;
    try {
        state->out->insert(state->out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    // Jumping out of a catch block would skip the exception's clean-up, so this is outside.
    if (!appended) fail(png, "out of memory");
}

void flush_nothing(png_structp) {}

// No object with a destructor lives in this frame: libpng's errors jump back to its setjmp.
bool write_image(png_structp png, png_infop info, const RgbaImage& image, int level) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = std::size_t{image.width} * 4;
    for (std::uint32_t row = 0; row < image.height; ++row) {
        png_write_row(png, image.bytes.data() + row * stride);
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

Result<std::vector<std::uint8_t>> encode_png(const RgbaImage& image, int level) {
    if (image.width == 0 || image.height == 0) return err("Cannot encode an empty picture");
    if (image.bytes.size() != std::size_t{image.width} * image.height * 4) {
        return err("The picture's bytes do not match its size");
    }
    if (level < 0 || level > 9) return err("PNG compression level must be 0 to 9");

    std::vector<std::uint8_t> out;
    WriteState state{&out};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
    if (png == nullptr) return err("Cannot start the PNG encoder");
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return err("Cannot start the PNG encoder");
    }
    png_set_write_fn(png, &state, append_bytes, flush_nothing);
    const bool written = write_image(png, info, image, level);
    png_destroy_write_struct(&png, &info);
    if (!written) return err(std::string("PNG encoding failed: ") + state.error);
    return out;
}

}  // namespace vh::platform
