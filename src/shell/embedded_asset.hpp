#pragma once
// The page set compiled into the program. tools/embed_assets.cpp writes the table at build
// time from frontend/ and the vendored files named in frontend/vendor.json: one entry per file,
// sorted by path, its bytes Brotli-compressed.

#include <cstddef>
#include <span>
#include <string_view>

namespace vh::shell {

struct EmbeddedAsset {
    std::string_view path;  // "/index.html", "/vendor/gsap.min.js", ...
    std::string_view mime_type;
    const unsigned char* compressed;
    std::size_t compressed_size;
    std::size_t raw_size;
};

// Sorted by path, each path once.
std::span<const EmbeddedAsset> embedded_assets();

// The source of the page bridge (src/shell/bridge.js), stored as it is.
std::string_view bridge_script_source();

}  // namespace vh::shell
