#include "x_window_probe.hpp"

#include <algorithm>
#include <cstdlib>
#include <future>
#include <memory>

#include <gtest/gtest.h>

#include "platform/linux/x11/x11_screen.hpp"
#include "shell/gtk/gtk_backend.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace vh::test {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The 32-bit items of a property, or nothing.
std::optional<std::vector<unsigned long>> property(Display* display, Window window,
                                                   const char* name, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(display, name, False);
    if (XGetWindowProperty(display, window, atom, 0, 64, False, type, &actual, &format, &count,
                           &after, &data) != Success ||
        data == nullptr) {
        return std::nullopt;
    }
    std::vector<unsigned long> items;
    if (format == 32) {
        const auto* values = reinterpret_cast<unsigned long*>(data);
        items.assign(values, values + count);
    }
    XFree(data);
    return items;
}

}  // namespace

unsigned long x_window_of(shell::AppHandle& app, const std::string& label) {
    auto answer = std::make_shared<std::promise<unsigned long>>();
    auto future = answer->get_future();
    auto queued = app.run_on_main([app, label, answer] {
        auto backend = shell::gtk::gtk_backend_of(app);
        GtkWindow* window = backend ? backend->gtk_window(label) : nullptr;
        GdkWindow* gdk = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
        answer->set_value(gdk ? gdk_x11_window_get_xid(gdk) : 0);
    });
    if (!queued) return 0;
    return future.get();
}

std::optional<XWindowFacts> read_x_window(unsigned long id) {
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display || id == 0) return std::nullopt;
    const Window window = id;
    XWindowFacts facts;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display.get(), window, &attributes)) return std::nullopt;
    facts.depth = attributes.depth;
    facts.viewable = attributes.map_state == IsViewable;
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display.get(), window, attributes.root, 0, 0, &x, &y, &child);
    facts.geometry = {x, y, static_cast<unsigned>(attributes.width),
                      static_cast<unsigned>(attributes.height)};

    const Atom motif = XInternAtom(display.get(), "_MOTIF_WM_HINTS", False);
    if (auto hints = property(display.get(), window, "_MOTIF_WM_HINTS", motif);
        hints && hints->size() >= 3 && ((*hints)[0] & 2U) != 0) {
        facts.motif_decorations = (*hints)[2];
    }
    const Atom above = XInternAtom(display.get(), "_NET_WM_STATE_ABOVE", False);
    if (auto state = property(display.get(), window, "_NET_WM_STATE", XA_ATOM)) {
        for (const auto atom : *state) facts.above = facts.above || atom == above;
    }
    XSizeHints hints{};
    long supplied = 0;
    if (XGetWMNormalHints(display.get(), window, &hints, &supplied) &&
        (hints.flags & PMinSize) != 0) {
        facts.min_size = std::make_pair(hints.min_width, hints.min_height);
    }
    int count = 0;
    int ordering = 0;
    XRectangle* rectangles =
        XShapeGetRectangles(display.get(), window, ShapeInput, &count, &ordering);
    facts.input_rectangles = count;
    if (rectangles != nullptr) XFree(rectangles);
    Bool bounding_shaped = False;
    Bool input_shaped = False;
    int bx = 0;
    int by = 0;
    int ix = 0;
    int iy = 0;
    unsigned bw = 0;
    unsigned bh = 0;
    unsigned iw = 0;
    unsigned ih = 0;
    if (XShapeQueryExtents(display.get(), window, &bounding_shaped, &bx, &by, &bw, &bh,
                           &input_shaped, &ix, &iy, &iw, &ih) != 0 &&
        bounding_shaped) {
        facts.bounding_extents = XGeometry{bx, by, bw, bh};
    }
    // The core protocol's query leaves the input shape out; its rectangles give the extents.
    rectangles = XShapeGetRectangles(display.get(), window, ShapeInput, &count, &ordering);
    if (rectangles != nullptr && count > 0) {
        int left = rectangles[0].x;
        int top = rectangles[0].y;
        int right = left + rectangles[0].width;
        int bottom = top + rectangles[0].height;
        for (int i = 1; i < count; ++i) {
            left = std::min<int>(left, rectangles[i].x);
            top = std::min<int>(top, rectangles[i].y);
            right = std::max<int>(right, rectangles[i].x + rectangles[i].width);
            bottom = std::max<int>(bottom, rectangles[i].y + rectangles[i].height);
        }
        facts.input_extents = XGeometry{left, top, static_cast<unsigned>(right - left),
                                        static_cast<unsigned>(bottom - top)};
    }
    if (rectangles != nullptr) XFree(rectangles);
    return facts;
}

std::optional<platform::RgbaImage> read_screen(const XGeometry& area) {
    auto connection = platform::x11::X11Connection::open();
    if (!connection) return std::nullopt;
    platform::x11::X11Screen screen(*connection);
    auto picture = screen.capture({.x = area.x,
                                   .y = area.y,
                                   .width = static_cast<int>(area.width),
                                   .height = static_cast<int>(area.height)});
    if (!picture) return std::nullopt;
    return std::move(*picture);
}

}  // namespace vh::test
