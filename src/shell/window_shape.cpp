#include "shell/window_shape.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vh::shell {

namespace {

Result<double> number_field(const Json& part, const char* key, double fallback, bool required) {
    const auto found = part.find(key);
    if (found == part.end()) {
        if (required) return err(std::string("a shape part has no ") + key);
        return fallback;
    }
    if (!found->is_number()) return err(std::string("a shape part's ") + key + " is not a number");
    const double value = found->get<double>();
    if (!std::isfinite(value)) return err(std::string("a shape part's ") + key + " is not finite");
    return value;
}

Result<RoundedRect> parse_part(const Json& part) {
    if (!part.is_object()) return err("a shape part is not an object");
    RoundedRect rect;
    struct Field {
        const char* key;
        double* into;
        bool required;
    };
    const Field fields[] = {{"x", &rect.x, true},
                            {"y", &rect.y, true},
                            {"width", &rect.width, true},
                            {"height", &rect.height, true},
                            {"radius", &rect.radius, false}};
    for (const auto& field : fields) {
        auto value = number_field(part, field.key, 0, field.required);
        if (!value) return err(value.error());
        *field.into = *value;
    }
    if (std::abs(rect.x) > kMaxShapeLength || std::abs(rect.y) > kMaxShapeLength) {
        return err("a shape part lies too far out");
    }
    if (!(rect.width > 0 && rect.height > 0) || rect.width > kMaxShapeLength ||
        rect.height > kMaxShapeLength) {
        return err("a shape part's size is out of range");
    }
    if (rect.radius < 0) return err("a shape part's radius is negative");
    rect.radius = std::min(rect.radius, std::min(rect.width, rect.height) / 2);
    return rect;
}

// How far the rounded corner cuts into a pixel row whose middle lies `from_centre` above (or
// below) the corner circle's centre.
double corner_inset(double radius, double from_centre) {
    if (from_centre <= 0) return 0;
    if (from_centre >= radius) return radius;
    return radius - std::sqrt(radius * radius - from_centre * from_centre);
}

void add_part(const RoundedRect& part, std::vector<PixelRect>& out) {
    const int left = static_cast<int>(std::floor(part.x));
    const int top = static_cast<int>(std::floor(part.y));
    const int right = static_cast<int>(std::ceil(part.x + part.width));
    const int bottom = static_cast<int>(std::ceil(part.y + part.height));
    const double r = part.radius;
    std::optional<PixelRect> run;
    for (int row = top; row < bottom; ++row) {
        const double middle = row + 0.5;
        const double above = (part.y + r) - middle;
        const double below = middle - (part.y + part.height - r);
        const int inset =
            static_cast<int>(std::lround(corner_inset(r, std::max(above, below))));
        const int x0 = left + inset;
        const int x1 = right - inset;
        if (x1 <= x0) {
            if (run) out.push_back(*run);
            run.reset();
            continue;
        }
        if (run && run->x == x0 && run->x + run->width == x1) {
            ++run->height;
            continue;
        }
        if (run) out.push_back(*run);
        run = PixelRect{x0, row, x1 - x0, 1};
    }
    if (run) out.push_back(*run);
}

}  // namespace

Result<WindowShape> parse_window_shape(const Json& args) {
    const auto parts = args.find("parts");
    if (parts == args.end() || !parts->is_array()) return err("a shape needs a list of parts");
    if (parts->size() > kMaxShapeParts) return err("a shape has too many parts");
    WindowShape shape;
    for (const auto& part : *parts) {
        auto parsed = parse_part(part);
        if (!parsed) return err(parsed.error());
        shape.push_back(*parsed);
    }
    return shape;
}

std::vector<PixelRect> shape_pixels(const WindowShape& shape) {
    std::vector<PixelRect> out;
    for (const auto& part : shape) add_part(part, out);
    return out;
}

}  // namespace vh::shell
