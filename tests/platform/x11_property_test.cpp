#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Xlib's macros clash with gtest, so it comes after every other header.
#include "platform/linux/x11/x11_property.hpp"

namespace vh::platform::x11 {
namespace {

Property format_32(const std::vector<long>& values) {
    Property property;
    property.format = 32;
    property.items = values.size();
    property.data.resize(values.size() * sizeof(long));
    if (!values.empty()) std::memcpy(property.data.data(), values.data(), property.data.size());
    return property;
}

TEST(X11Property, LongsAreTheItemsOfAFormat32PropertyOnly) {
    EXPECT_EQ(format_32({5, -1, 0x7FFFFFFF}).longs(), (std::vector<long>{5, -1, 0x7FFFFFFF}));
    // An empty property comes with no buffer at all.
    EXPECT_TRUE(format_32({}).longs().empty());
    Property bytes = format_32({1, 2});
    bytes.format = 8;
    EXPECT_TRUE(bytes.longs().empty());
    // More items claimed than bytes held: only the whole ones held.
    Property short_of_data = format_32({9, 8});
    short_of_data.items = 3;
    EXPECT_EQ(short_of_data.longs(), (std::vector<long>{9, 8}));
}

}  // namespace
}  // namespace vh::platform::x11
