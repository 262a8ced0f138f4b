#pragma once
// Displays held in memory, each with the picture a capture of it gives. Listing and capturing
// can be told to fail.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen.hpp"

namespace vh::platform::fake {

class FakeScreen final : public Screen {
public:
    // Adds a display after the ones already listed; capture(display) gives the picture.
    void add_display(DisplayInfo display, RgbaImage picture);

    // From now on listing or capturing fails with the error text; nullopt makes it work again.
    void fail_list(std::optional<std::string> error);
    void fail_capture(std::optional<std::string> error);

    // The displays captured so far, in order.
    std::vector<DisplayInfo> captures() const;

    Result<std::vector<DisplayInfo>> list_displays() override;
    Result<RgbaImage> capture(const DisplayInfo& display) override;

private:
    struct Entry {
        DisplayInfo display;
        RgbaImage picture;
    };

    mutable std::mutex mutex_;
    std::vector<Entry> displays_;
    std::optional<std::string> list_error_;
    std::optional<std::string> capture_error_;
    std::vector<DisplayInfo> captures_;
};

}  // namespace vh::platform::fake
