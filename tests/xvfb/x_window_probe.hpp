#pragma once
// Reads what the X server holds about a shell window: its geometry, hints, state, visual depth
// and input shape. Xlib stays inside the .cpp, so this header brings in none of its macros.

#include <optional>
#include <string>

#include "platform/screen.hpp"
#include "shell/app_handle.hpp"

namespace vh::test {

struct XGeometry {
    int x = 0;  // absolute, on the root window
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;

    friend bool operator==(const XGeometry&, const XGeometry&) = default;
};

struct XWindowFacts {
    XGeometry geometry;
    std::optional<unsigned long> motif_decorations;  // unset: no _MOTIF_WM_HINTS decorations
    bool above = false;                              // _NET_WM_STATE_ABOVE
    int depth = 0;
    bool viewable = false;                           // mapped, with every ancestor mapped
    std::optional<std::pair<int, int>> min_size;     // WM_NORMAL_HINTS
    int input_rectangles = -1;                       // XShape input rectangles
    // The extents of the bounding and input shapes, relative to the window; unset while the
    // window has no shape of that kind.
    std::optional<XGeometry> bounding_extents;
    std::optional<XGeometry> input_extents;
};

// The X window of a shell window (asked on the main loop); 0 when there is none.
unsigned long x_window_of(shell::AppHandle& app, const std::string& label);

// Reads the facts over a connection of its own.
std::optional<XWindowFacts> read_x_window(unsigned long window);

// What the screen shows over the area (absolute, on the root window), as the X server composes
// it: without a compositing manager, a window's pixels only where its shape lets them show.
std::optional<platform::RgbaImage> read_screen(const XGeometry& area);

}  // namespace vh::test
