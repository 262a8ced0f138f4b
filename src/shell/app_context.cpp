#include "shell/app_context.hpp"

#include <charconv>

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
    return context;
}

}  // namespace vh::shell
