#pragma once
// Reading window properties whole, with the buffer Xlib hands out freed at once.

#include <optional>
#include <vector>

#include <X11/Xlib.h>

namespace vh::platform::x11 {

struct Property {
    Atom type = 0;
    int format = 0;  // 8, 16 or 32
    // Format 8: the bytes; format 16: shorts; format 32: longs, as Xlib stores them.
    std::vector<unsigned char> data{};
    unsigned long items = 0;

    // The items of a format-32 property; empty for another format.
    std::vector<long> longs() const;
};

// The property, absent when the window has none or is gone. With remove, the server deletes
// the property after the read (the step that moves a selection transfer on).
std::optional<Property> read_property(Display* display, Window window, Atom name,
                                      Atom type = AnyPropertyType, bool remove = false);

// Answers a selection request: the property that holds the answer, or None to refuse it.
void send_selection_notify(Display* display, const XSelectionRequestEvent& request,
                           Atom property);

}  // namespace vh::platform::x11
