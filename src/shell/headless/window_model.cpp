#include "shell/headless/window_model.hpp"

#include <algorithm>
#include <cstdint>

#include "shell/backend.hpp"

namespace vh::shell::headless {

namespace {

std::uint32_t to_physical(double logical, double scale) {
    const double physical = logical * scale;
    if (!(physical > 0)) return 0;
    if (physical >= 4294967295.0) return 4294967295U;
    return static_cast<std::uint32_t>(physical);
}

std::int32_t centred(std::int32_t origin, std::uint32_t screen, std::uint32_t window) {
    const auto offset = (static_cast<std::int64_t>(screen) - static_cast<std::int64_t>(window)) / 2;
    return static_cast<std::int32_t>(origin + offset);
}

}  // namespace

Result<void> WindowModel::create(const WindowOptions& options) {
    if (find(options.label)) {
        return err("a window labelled \"" + options.label + "\" already exists");
    }
    const double scale = monitor_ ? monitor_->scale : 1.0;
    ModelWindow window;
    window.label = options.label;
    window.url = page_url(options.page);
    window.size = {to_physical(options.width, scale), to_physical(options.height, scale)};
    if (options.centered && monitor_) {
        window.position = {centred(monitor_->x, monitor_->width, window.size.width),
                           centred(monitor_->y, monitor_->height, window.size.height)};
    }
    window.visible = options.visible;
    window.options = options;
    windows_.push_back(window);
    if (options.visible && options.focused) take_focus(windows_.back());
    return ok();
}

Result<void> WindowModel::close(std::string_view label) {
    const auto found = std::find_if(windows_.begin(), windows_.end(),
                                    [&](const ModelWindow& w) { return w.label == label; });
    if (found == windows_.end()) return err(no_window_text(label));
    windows_.erase(found);
    return ok();
}

Result<void> WindowModel::show(std::string_view label) {
    auto window = find(label);
    if (!window) return err(window.error());
    (*window)->visible = true;
    return ok();
}

Result<void> WindowModel::hide(std::string_view label) {
    auto window = find(label);
    if (!window) return err(window.error());
    (*window)->visible = false;
    (*window)->focused = false;
    return ok();
}

Result<void> WindowModel::set_focus(std::string_view label) {
    auto window = find(label);
    if (!window) return err(window.error());
    // A hidden window cannot hold the focus; the request is dropped, as a desktop does.
    if ((*window)->visible) take_focus(**window);
    return ok();
}

Result<ModelWindow*> WindowModel::find(std::string_view label) {
    for (auto& window : windows_) {
        if (window.label == label) return &window;
    }
    return err(no_window_text(label));
}

std::vector<std::string> WindowModel::labels() const {
    std::vector<std::string> labels;
    labels.reserve(windows_.size());
    for (const auto& window : windows_) labels.push_back(window.label);
    return labels;
}

OrderedJson WindowModel::to_json() const {
    OrderedJson list = OrderedJson::array();
    for (const auto& window : windows_) {
        OrderedJson entry;
        entry["label"] = window.label;
        entry["width"] = window.size.width;
        entry["height"] = window.size.height;
        entry["x"] = window.position.x;
        entry["y"] = window.position.y;
        entry["visible"] = window.visible;
        entry["focused"] = window.focused;
        entry["ignore_cursor_events"] = window.ignore_cursor_events;
        entry["url"] = window.url;
        list.push_back(std::move(entry));
    }
    return list;
}

void WindowModel::take_focus(ModelWindow& window) {
    for (auto& other : windows_) other.focused = false;
    window.focused = true;
}

}  // namespace vh::shell::headless
