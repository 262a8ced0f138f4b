#pragma once
// The X11 backends of the window, input, clipboard and screen seams, opened together. Windows,
// input and capture share one connection; the selections have their own on their own thread.

#include <memory>
#include <optional>

#include "platform/desktop.hpp"
#include "platform/screen.hpp"

namespace vh::platform::x11 {

struct X11Desktop {
    std::shared_ptr<WindowSystem> window_system;
    std::shared_ptr<Input> input;
    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<Screen> screen;
};

// All four backends on the display named by DISPLAY, or the given one; absent when either
// connection cannot be opened. The process runner answers WindowSystem::image_path().
std::optional<X11Desktop> open_x11_desktop(std::shared_ptr<ProcessRunner> process_runner,
                                           const char* display_name = nullptr);

}  // namespace vh::platform::x11
