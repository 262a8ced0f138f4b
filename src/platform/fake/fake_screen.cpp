#include "platform/fake/fake_screen.hpp"

namespace vh::platform::fake {

void FakeScreen::add_display(DisplayInfo display, RgbaImage picture) {
    std::lock_guard lock(mutex_);
    displays_.push_back(Entry{std::move(display), std::move(picture)});
}

void FakeScreen::fail_list(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    list_error_ = std::move(error);
}

void FakeScreen::fail_capture(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    capture_error_ = std::move(error);
}

std::vector<DisplayInfo> FakeScreen::captures() const {
    std::lock_guard lock(mutex_);
    return captures_;
}

Result<std::vector<DisplayInfo>> FakeScreen::list_displays() {
    std::lock_guard lock(mutex_);
    if (list_error_) return err(*list_error_);
    std::vector<DisplayInfo> displays;
    for (const Entry& entry : displays_) displays.push_back(entry.display);
    return displays;
}

Result<RgbaImage> FakeScreen::capture(const DisplayInfo& display) {
    std::lock_guard lock(mutex_);
    if (capture_error_) return err(*capture_error_);
    for (const Entry& entry : displays_) {
        if (entry.display.id == display.id) {
            captures_.push_back(entry.display);
            return entry.picture;
        }
    }
    return err("no such display");
}

}  // namespace vh::platform::fake
