#include "shell/app_context.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "shell/embedded_asset.hpp"

namespace vh::shell {

namespace {

// One decimal part of a version; "0" is the only part that may start with a zero.
bool read_part(const std::string& text, std::size_t& at, unsigned& value) {
    const char* begin = text.data() + at;
    const char* end = text.data() + text.size();
    if (begin == end || *begin < '0' || *begin > '9') return false;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc()) return false;
    if (*begin == '0' && stop - begin > 1) return false;
    at = static_cast<std::size_t>(stop - text.data());
    return true;
}

}  // namespace

Result<SemanticVersion> parse_semantic_version(const std::string& text) {
    SemanticVersion version;
    std::size_t at = 0;
    unsigned* parts[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != '.') break;
            ++at;
        }
        if (!read_part(text, at, *parts[i])) break;
        if (i == 2 && at == text.size()) return version;
    }
    return err("invalid semantic version \"" + text + "\"");
}

WindowOptions main_window_options() {
    WindowOptions options;
    options.label = kMainWindowLabel;
    options.page = "index.html";
    options.title = "VORN Halvex OS";
    options.width = 1200;
    options.height = 900;
    options.transparent = true;
    options.decorations = false;
    options.always_on_top = true;
    options.visible = true;
    options.focused = true;
    options.centered = false;
    return options;
}

RgbaImage default_icon() {
    constexpr unsigned kSide = 16;
    RgbaImage icon{kSide, kSide, std::vector<std::uint8_t>(kSide * kSide * 4, 0)};
    // A disc of radius 7 centred in the square, lit from the upper left, with a soft rim.
    constexpr double kCentre = 7.5;
    constexpr double kRadius = 7.0;
    for (unsigned y = 0; y < kSide; ++y) {
        for (unsigned x = 0; x < kSide; ++x) {
            const double dx = x - kCentre;
            const double dy = y - kCentre;
            const double distance = std::sqrt(dx * dx + dy * dy);
            if (distance > kRadius + 0.5) continue;
            const double edge = std::clamp(kRadius + 0.5 - distance, 0.0, 1.0);
            const double light = std::clamp(1.0 - std::hypot(dx + 3, dy + 3) / 12.0, 0.0, 1.0);
            std::uint8_t* pixel = &icon.pixels[(y * kSide + x) * 4];
            pixel[0] = static_cast<std::uint8_t>(40 + 140 * light);
            pixel[1] = static_cast<std::uint8_t>(80 + 150 * light);
            pixel[2] = static_cast<std::uint8_t>(200 + 55 * light);
            pixel[3] = static_cast<std::uint8_t>(255 * edge);
        }
    }
    return icon;
}

Result<AppContext> build_context() {
    AppContext context;
    context.identity.product_name = "vorn_halvex_os";
    context.identity.package_name = "vorn_halvex_os";
    context.identity.version_text = "0.1.0";
    context.identity.identifier = "com.dorvat.vorn-halvex-os";
    auto version = parse_semantic_version(context.identity.version_text);
    if (!version) return err(version.error());
    context.identity.version = *version;
    context.windows.push_back(main_window_options());
    context.capability_windows = {kMainWindowLabel, kCommandCenterLabel, kDeveloperConsoleLabel};
    context.default_icon = default_icon();
    context.bridge_script = std::string(bridge_script_source());
    return context;
}

}  // namespace vh::shell
