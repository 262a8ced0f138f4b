#pragma once
// The halvex:// scheme of the shell's web context: halvex://app/<path> answers the file of
// that path from an asset source, with its media type; anything else answers 404. The path is
// only ever a key of the source: no file-system path is derived from an address. The scheme is
// registered as secure and CORS-enabled, so module scripts and fetch() work on it.

#include <memory>

#include <webkit2/webkit2.h>

#include "shell/assets.hpp"

namespace vh::shell::gtk {

inline constexpr const char* kScheme = "halvex";
inline constexpr const char* kPageOrigin = "halvex://app/";

// Registers the scheme on the context; the source lives as long as the context.
void register_page_scheme(WebKitWebContext* context, std::shared_ptr<const AssetSource> source);

}  // namespace vh::shell::gtk
