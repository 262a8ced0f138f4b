#include "platform/linux/x11/x11_property.hpp"

#include <algorithm>
#include <cstring>

#include <X11/Xatom.h>

namespace vh::platform::x11 {

std::vector<long> Property::longs() const {
    // An empty property has no buffer at all, and memcpy may not be given a null one.
    const std::size_t count = std::min<std::size_t>(items, data.size() / sizeof(long));
    if (format != 32 || count == 0) return {};
    std::vector<long> out(count);
    std::memcpy(out.data(), data.data(), count * sizeof(long));
    return out;
}

std::optional<Property> read_property(Display* display, Window window, Atom name, Atom type,
                                      bool remove) {
    Atom actual_type = 0;
    int actual_format = 0;
    unsigned long items = 0;
    unsigned long bytes_after = 0;
    unsigned char* buffer = nullptr;
    // A length in 32-bit units large enough for any property in one reply.
    const long max_length = 0x1FFFFFFF;
    const int status =
        XGetWindowProperty(display, window, name, 0, max_length, remove ? True : False, type,
                           &actual_type, &actual_format, &items, &bytes_after, &buffer);
    if (status != Success) return std::nullopt;
    if (actual_type == None) {
        if (buffer != nullptr) XFree(buffer);
        return std::nullopt;
    }
    Property property;
    property.type = actual_type;
    property.format = actual_format;
    property.items = items;
    const std::size_t unit = actual_format == 32   ? sizeof(long)
                             : actual_format == 16 ? sizeof(short)
                                                   : 1;
    if (buffer != nullptr) {
        property.data.assign(buffer, buffer + items * unit);
        XFree(buffer);
    }
    return property;
}

void send_selection_notify(Display* display, const XSelectionRequestEvent& request,
                           Atom property) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = property;
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
}

}  // namespace vh::platform::x11
