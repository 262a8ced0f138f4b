#pragma once
// What the display offers for drawing: whether GL contexts on it are drawn by graphics hardware
// or by one of Mesa's software rasterizers (a virtual X server, a remote session, a machine
// without a driver). WebKit's accelerated compositing on a software rasterizer costs several
// cores for a page at rest, so the shell paints its pages in software there. Main thread only.

#include <string>
#include <string_view>

namespace vh::shell::gtk {

struct GlFacts {
    bool hardware = false;  // a GL context could be made and its renderer is not software
    std::string renderer;   // GL_RENDERER, or why no context could be made
};

// Whether a GL_RENDERER text names a software rasterizer (llvmpipe, softpipe, swrast, ...).
bool is_software_renderer(std::string_view renderer);

// Makes a GL context on a window of the default display, reads its renderer and drops it.
GlFacts probe_display_gl();

}  // namespace vh::shell::gtk
