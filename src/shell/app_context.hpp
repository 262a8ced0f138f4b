#pragma once
// The fixed configuration the shell is built from: the application's identity, the windows the
// shell makes at start and the window labels the pages' rights apply to. Nothing is read from
// disk; build_context() assembles it from constants.

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "shell/window_options.hpp"

namespace vh::shell {

struct SemanticVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;

    friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

// "MAJOR.MINOR.PATCH", each a decimal number without a sign or leading zeros.
Result<SemanticVersion> parse_semantic_version(const std::string& text);

struct AppIdentity {
    std::string product_name;
    std::string package_name;
    std::string version_text;
    SemanticVersion version;
    std::string identifier;
};

// A picture as 8-bit RGBA rows, top row first.
struct RgbaImage {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint8_t> pixels;
};

struct AppContext {
    AppIdentity identity;
    // Made by the shell, in this order, before the setup hook runs.
    std::vector<WindowOptions> windows;
    // The only windows the pages' shell rights are granted to.
    std::vector<std::string> capability_windows;
    // The windows' default icon: 16 x 16 RGBA.
    RgbaImage default_icon;
    // The page bridge injected into every window (bridge.js).
    std::string bridge_script;
};

inline constexpr const char* kMainWindowLabel = "main";
inline constexpr const char* kCommandCenterLabel = "command_center";
inline constexpr const char* kDeveloperConsoleLabel = "developer_console";

// The overlay window made at start (its size is changed by the setup hook right after).
WindowOptions main_window_options();

// The default window icon: a blue orb on a transparent ground, 16 x 16 RGBA (1,024 bytes).
RgbaImage default_icon();

// The application's context; fails only if a fixed value cannot be read.
Result<AppContext> build_context();

}  // namespace vh::shell
