#include "platform/linux/x11/x11_screen.hpp"

#include <unordered_map>

#include "platform/linux/x11/pixel_masks.hpp"

#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

namespace vh::platform::x11 {
namespace {

DisplayInfo whole_screen(const X11Connection::Handles& x) {
    return DisplayInfo{.id = 0,
                       .name = "",
                       .x = 0,
                       .y = 0,
                       .width = DisplayWidth(x.display, x.screen),
                       .height = DisplayHeight(x.display, x.screen),
                       .primary = true};
}

std::vector<DisplayInfo> randr_monitors(const X11Connection::Handles& x) {
    std::vector<DisplayInfo> displays;
    int event_base = 0;
    int error_base = 0;
    if (!XRRQueryExtension(x.display, &event_base, &error_base)) return displays;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(x.display, x.root, True, &count);
    if (monitors == nullptr) return displays;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& monitor = monitors[i];
        DisplayInfo info{.id = static_cast<std::uint32_t>(monitor.name),
                         .x = monitor.x,
                         .y = monitor.y,
                         .width = monitor.width,
                         .height = monitor.height,
                         .primary = monitor.primary != 0};
        if (char* name = monitor.name != None ? XGetAtomName(x.display, monitor.name) : nullptr) {
            info.name = name;
            XFree(name);
        }
        displays.push_back(std::move(info));
    }
    XRRFreeMonitors(monitors);
    return displays;
}

// BGRX in 32-bit little-endian pixels: the layout of nearly every 24-bit TrueColor screen.
bool is_bgrx(const XImage& image) {
    return image.bits_per_pixel == 32 && image.byte_order == LSBFirst &&
           image.red_mask == 0xFF0000 && image.green_mask == 0xFF00 && image.blue_mask == 0xFF;
}

void convert_bgrx(const XImage& image, std::uint8_t* out) {
    for (int row = 0; row < image.height; ++row) {
        const auto* in = reinterpret_cast<const std::uint8_t*>(image.data) +
                         static_cast<std::size_t>(row) * image.bytes_per_line;
        for (int col = 0; col < image.width; ++col, in += 4, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = 0xFF;
        }
    }
}

void convert_masks(XImage& image, const Visual& visual, std::uint8_t* out) {
    for (int row = 0; row < image.height; ++row) {
        for (int col = 0; col < image.width; ++col, out += 4) {
            const unsigned long pixel = XGetPixel(&image, col, row);
            out[0] = channel_value(pixel, visual.red_mask);
            out[1] = channel_value(pixel, visual.green_mask);
            out[2] = channel_value(pixel, visual.blue_mask);
            out[3] = 0xFF;
        }
    }
}

// Colour-mapped visuals: each distinct pixel value is looked up in the colormap once.
void convert_colormap(const X11Connection::Handles& x, XImage& image, std::uint8_t* out) {
    const Colormap colormap = DefaultColormap(x.display, x.screen);
    std::unordered_map<unsigned long, XColor> colours;
    for (int row = 0; row < image.height; ++row) {
        for (int col = 0; col < image.width; ++col, out += 4) {
            const unsigned long pixel = XGetPixel(&image, col, row);
            auto found = colours.find(pixel);
            if (found == colours.end()) {
                XColor colour{};
                colour.pixel = pixel;
                XQueryColor(x.display, colormap, &colour);
                found = colours.emplace(pixel, colour).first;
            }
            out[0] = static_cast<std::uint8_t>(found->second.red >> 8);
            out[1] = static_cast<std::uint8_t>(found->second.green >> 8);
            out[2] = static_cast<std::uint8_t>(found->second.blue >> 8);
            out[3] = 0xFF;
        }
    }
}

}  // namespace

X11Screen::X11Screen(std::shared_ptr<X11Connection> connection)
    : connection_(std::move(connection)) {}

Result<std::vector<DisplayInfo>> X11Screen::list_displays() {
    return connection_->with([](const X11Connection::Handles& x) {
        ErrorTrap trap(x.display);
        auto displays = randr_monitors(x);
        if (trap.failed() || displays.empty()) displays = {whole_screen(x)};
        return Result<std::vector<DisplayInfo>>(std::move(displays));
    });
}

Result<RgbaImage> X11Screen::capture(const DisplayInfo& display) {
    if (display.width <= 0 || display.height <= 0) return err("The display has no pixels");
    return connection_->with([&](const X11Connection::Handles& x) -> Result<RgbaImage> {
        ErrorTrap trap(x.display);
        XImage* image = XGetImage(x.display, x.root, display.x, display.y,
                                  static_cast<unsigned int>(display.width),
                                  static_cast<unsigned int>(display.height), AllPlanes, ZPixmap);
        if (image == nullptr || trap.failed()) {
            if (image != nullptr) XDestroyImage(image);
            return err("Cannot read the screen: the rectangle lies outside it");
        }
        RgbaImage picture;
        picture.width = static_cast<std::uint32_t>(image->width);
        picture.height = static_cast<std::uint32_t>(image->height);
        picture.bytes.resize(std::size_t{picture.width} * picture.height * 4);
        const Visual* visual = DefaultVisual(x.display, x.screen);
        if (visual->c_class == TrueColor || visual->c_class == DirectColor) {
            if (is_bgrx(*image)) {
                convert_bgrx(*image, picture.bytes.data());
            } else {
                convert_masks(*image, *visual, picture.bytes.data());
            }
        } else {
            convert_colormap(x, *image, picture.bytes.data());
        }
        XDestroyImage(image);
        return picture;
    });
}

}  // namespace vh::platform::x11
